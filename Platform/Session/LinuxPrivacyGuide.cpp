#include "Platform/Session/LinuxPrivacyGuide.h"

#include "Platform/Log/Log.h"
#include "Platform/Session/HelpPanelHandOff.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace tavirel {

LinuxPrivacyGuide::LinuxPrivacyGuide(PrivacyAccess& access)
    : access_(access)
{
}

LinuxPrivacyGuide::~LinuxPrivacyGuide()
{
    delete panel_.data();
}

void LinuxPrivacyGuide::authorize(PrivacyPane pane, const QRectF& sourceFrameInScreen)
{
    const QString helpText = PrivacyAccess::helpText(
        pane, pane == PrivacyPane::inputMonitoring ? access_.touchpadAccess() : TouchpadAccess::readable);
    // One panel at a time: the same pane asked for again raises the open panel, saying what holds
    // now; another pane replaces it.
    if (panel_ && panel_->isVisible() && panelPane_ == pane) {
        if (auto* text = panel_->findChild<QLabel*>())
            text->setText(helpText);
        HelpPanelHandOff::present(panel_);
        return;
    }
    closePanel();
    const QPoint centre = sourceFrameInScreen.center().toPoint();
    QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !screen) {
        Log::console(QStringLiteral("Tavirel could not open the %1 help panel: there is no screen to show it on. %2")
                         .arg(PrivacyAccess::title(pane), helpText));
        return;
    }
    auto* window = new QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Tavirel — %1").arg(PrivacyAccess::title(pane)));
    auto* layout = new QVBoxLayout(window);
    auto* text = new QLabel(helpText, window);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setWordWrap(true);
    text->setMinimumWidth(520);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
    layout->addWidget(buttons);
    window->adjustSize();
    // Beside the place the request came from, kept inside that screen's free area.
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(0, 0), window->sizeHint());
    frame.moveCenter(centre);
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    window->move(frame.topLeft());
    HelpPanelHandOff::present(window);
    panel_ = window;
    panelPane_ = pane;
}

void LinuxPrivacyGuide::closePanel()
{
    if (panel_)
        panel_->close();
    panel_.clear();
}

bool LinuxPrivacyGuide::isGranted(PrivacyPane pane)
{
    if (pane == PrivacyPane::inputMonitoring)
        return inputMonitoringRegistered_ && access_.isInputMonitoringTrusted();
    return access_.isAccessibilityTrusted();
}

bool LinuxPrivacyGuide::isPanelFrontmost() const
{
    return panel_ && QApplication::activeWindow() == panel_.data();
}

bool LinuxPrivacyGuide::isPanelOpen() const
{
    return panel_ && panel_->isVisible();
}

} // namespace tavirel
