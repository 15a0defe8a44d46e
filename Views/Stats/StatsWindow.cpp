#include "Views/Stats/StatsWindow.h"

#include "Platform/Session/AccessibleRole.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriScrollBar.h"
#include "Views/Stats/StatsView.h"
#include "Views/Stats/StatsViewModel.h"

#include <QKeySequence>
#include <QScrollArea>
#include <QShortcut>

namespace tavirel {

StatsWindow::StatsWindow(const UsageStatsStore& store, const Clock& calendar, AppearancePreferences& appearance,
                         QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , scroll_(new QScrollArea(this))
    , view_(new StatsView(store, calendar, true))
{
    AccessibleRole::set(this, QAccessible::Window);
    setWindowTitle(title());
    setFixedSize(fixedWidth, fixedHeight);
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    // The scroll view holding the window's focus reads as the panel of the statistics, named as their
    // header is: a screen reader hears that, not an unnamed surface, when the window opens.
    AccessibleRole::set(scroll_, QAccessible::Pane);
    scroll_->setAccessibleName(StatsViewModel::headerTitle);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ZeriScrollBar::apply(scroll_);
    scroll_->setWidget(view_);
    scroll_->setGeometry(0, 0, fixedWidth, fixedHeight);
    ZeriGlass::followPreference(scroll_, appearance);
    // Taken as the window's focus once it is shown and active, and again each time it comes back.
    scroll_->setFocus(Qt::OtherFocusReason);
}

QString StatsWindow::title()
{
    return QStringLiteral("Tavirel Stats");
}

} // namespace tavirel
