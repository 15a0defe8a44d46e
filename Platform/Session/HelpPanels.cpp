#include "Platform/Session/HelpPanels.h"

#include "Platform/Session/FocusReturn.h"
#include "Platform/Session/AccessibleRole.h"

#include "Platform/Log/Log.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

namespace tavirel {

namespace {

constexpr const char* helpPanelProperty = "tavirelHelpPanel";

bool isHelpPanel(const QObject* object)
{
    return object && object->property(helpPanelProperty).toBool();
}

// Whether the last input the program saw was a key (Escape, or Space on Close) rather than a click.
bool lastInputWasKey();

// The window a panel was asked for from, and the control there that asked. When the panel closes while
// it is the active window, that window takes the activation back with the focus on that control
// (FocusReturn). A panel closed while another program's window is active (a terminal, where the grant
// was typed) leaves the activation where it is.
class PanelHome final : public QObject {
public:
    explicit PanelHome(QWidget* panel) : QObject(panel) { panel->installEventFilter(this); }

    void handTo(QWidget* home, QWidget* opener)
    {
        home_ = home;
        opener_ = opener;
        QWidget* panel = static_cast<QWidget*>(parent());
        if (QWindow* window = panel->windowHandle())
            window->setTransientParent(home ? home->windowHandle() : nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Whether the panel is the active window is asked as it closes: by its hiding, the activation
        // is already on its way out.
        if (event->type() == QEvent::Close && watched == parent())
            closedActive_ = static_cast<QWidget*>(watched)->isActiveWindow();
        else if (event->type() == QEvent::Hide && watched == parent() && closedActive_ && home_)
            FocusReturn::start(home_, opener_, lastInputWasKey() ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> home_;
    QPointer<QWidget> opener_;
    bool closedActive_ = false;
};

// The one panel of a permission, and its hand-off.
struct PanelSlot {
    QPointer<QWidget> panel;
    QPointer<PanelHome> home;
};

PanelSlot& slotOf(PrivacyPane pane)
{
    static std::array<PanelSlot, 2> panels;
    return panels[pane == PrivacyPane::inputMonitoring ? 0 : 1];
}

// Watches the whole program for the panels: raises the open ones over a window of ours that shows
// after them, and knows which control a panel is asked for from (a button pressed by a click takes no
// focus: it is the one the last click landed on, else the focused one).
class PanelWatch final : public QObject {
public:
    // The one watch; null without an application.
    static PanelWatch* installed()
    {
        static QPointer<PanelWatch> watch;
        if (!watch && qApp) {
            watch = new PanelWatch(qApp);
            qApp->installEventFilter(watch);
        }
        return watch;
    }

    bool lastInputWasKey() const { return lastInputWasKey_; }

    // The control in `home` that asked for a panel just now.
    QWidget* askingControl(QWidget* home) const
    {
        if (clicked_ && clicked_->isVisible() && (clicked_->focusPolicy() & Qt::TabFocus))
            return clicked_;
        return home ? home->focusWidget() : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            clicked_ = static_cast<QWidget*>(watched);
            lastInputWasKey_ = false;
        } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            // A key that a shortcut takes (Escape closing a panel) reaches no widget as a key press.
            clicked_ = nullptr;
            lastInputWasKey_ = true;
        } else if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
            && !isHelpPanel(watched)) {
            // After the window's own raise, which follows its showing.
            QMetaObject::invokeMethod(this, [] {
                for (PrivacyPane pane : { PrivacyPane::inputMonitoring, PrivacyPane::accessibility })
                    if (QWidget* panel = HelpPanels::panel(pane))
                        panel->raise();
            }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    QPointer<QWidget> clicked_;
    bool lastInputWasKey_ = false;
};

bool lastInputWasKey()
{
    const PanelWatch* watch = PanelWatch::installed();
    return watch && watch->lastInputWasKey();
}

QWidget* makePanel(PrivacyPane pane)
{
    auto* window = new QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setProperty(helpPanelProperty, true);
    AccessibleRole::set(window, QAccessible::Dialog);
    window->setWindowTitle(QStringLiteral("Tavirel — %1").arg(PrivacyAccess::title(pane)));
    auto* layout = new QVBoxLayout(window);
    auto* text = new QLabel(window);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setWordWrap(true);
    text->setMinimumWidth(520);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
    layout->addWidget(buttons);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    // Its own window now, so that it is handed over before it first shows.
    window->winId();
    return window;
}

// Centred on `centre`, kept inside the free area of `screen`.
void place(QWidget* panel, QPoint centre, const QScreen* screen)
{
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(0, 0), panel->sizeHint());
    frame.moveCenter(centre);
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    panel->move(frame.topLeft());
}

} // namespace

QWidget* HelpPanels::show(PrivacyPane pane, const QString& text, std::optional<QRectF> near)
{
    QWidget* home = QApplication::activeWindow();
    if (isHelpPanel(home))
        home = nullptr;
    QPoint centre;
    if (near)
        centre = near->center().toPoint();
    else if (home)
        centre = home->frameGeometry().center();
    QScreen* screen = near || home ? QGuiApplication::screenAt(centre) : nullptr;
    if (!screen && qobject_cast<QApplication*>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        Log::console(QStringLiteral("Tavirel could not open the %1 help panel: there is no screen to show it on. %2")
                         .arg(PrivacyAccess::title(pane), text));
        return nullptr;
    }
    if (!near && !home)
        centre = screen->availableGeometry().center();

    PanelSlot& slot = slotOf(pane);
    const bool fresh = !slot.panel || !slot.panel->isVisible();
    if (fresh) {
        if (slot.panel)
            slot.panel->deleteLater();
        slot.panel = makePanel(pane);
        slot.home = new PanelHome(slot.panel);
    }
    QWidget* panel = slot.panel;
    if (auto* label = panel->findChild<QLabel*>())
        label->setText(text);
    // Asked for again from another window of ours, the panel is that window's now.
    PanelWatch* watch = PanelWatch::installed();
    if (home || fresh)
        slot.home->handTo(home, watch ? watch->askingControl(home) : nullptr);
    if (fresh) {
        panel->adjustSize();
        place(panel, centre, screen);
        panel->show();
    }
    panel->raise();
    panel->activateWindow();
    return panel;
}

void HelpPanels::watchInput()
{
    PanelWatch::installed();
}

QWidget* HelpPanels::panel(PrivacyPane pane)
{
    QWidget* panel = slotOf(pane).panel;
    return panel && panel->isVisible() ? panel : nullptr;
}

void HelpPanels::close(PrivacyPane pane)
{
    if (QWidget* panel = slotOf(pane).panel)
        panel->close();
    slotOf(pane).panel = nullptr;
}

} // namespace tavirel
