/*
 * Shows a help panel and, on its first presentation, hands it to the program's active window. It
 * adds an Escape shortcut that closes the panel, reparents the panel to that window while keeping
 * its own window flags, and installs a ReturnOnHide filter that raises and activates the window
 * again once the panel hides. A dynamic property marks a panel as handed off, so a later call only
 * shows, raises and activates it.
 */
#include "Platform/Session/HelpPanelHandOff.h"

#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace tavirel {

namespace {

// Gives the activation back to `home` once the panel it watches hides.
class ReturnOnHide final : public QObject {
public:
    // Parented to the panel, so the filter goes with it; home_ is a QPointer, so a window deleted
    // meanwhile reads as null.
    ReturnOnHide(QWidget* panel, QWidget* home) : QObject(panel), home_(home) { panel->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched == parent()) {
            // Once the panel's window is gone, so that the window system hands nothing else the
            // activation after ours.
            QPointer<QWidget> home = home_;
            // Queued on the application rather than on this filter, so the call still runs if the
            // panel and its filter are deleted after hiding.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [home] {
                if (home && home->isVisible()) {
                    home->raise();
                    home->activateWindow();
                }
            }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> home_;
};

} // namespace

void HelpPanelHandOff::present(QWidget* panel)
{
    constexpr const char* handedOff = "tavirelHelpPanelHandedOff";
    // A repeat call adds no second shortcut or filter, so Escape and the hand-back stay single.
    if (panel->property(handedOff).toBool()) {
        panel->show();
        panel->raise();
        panel->activateWindow();
        return;
    }
    panel->setProperty(handedOff, true);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
    QObject::connect(escape, &QShortcut::activated, panel, &QWidget::close);
    QWidget* home = QApplication::activeWindow();
    // Only a parentless panel is reparented, and never to itself.
    if (home && home != panel && !panel->parentWidget()) {
        // The position is put back after reparenting only where one had been set explicitly.
        const bool placed = panel->testAttribute(Qt::WA_Moved);
        const QPoint at = panel->pos();
        panel->setParent(home, panel->windowFlags());
        if (placed)
            panel->move(at);
        new ReturnOnHide(panel, home);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace tavirel
