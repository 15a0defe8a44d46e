/*
 * Builds the popover's footer row: two page buttons, dividers, the update service's button, a
 * stretch and an ellipsis menu button, laid out left to right. The constructor creates every
 * widget once and wires each button either to its PopoverFooterCommands entry, which does nothing
 * while unbound, or to the updater's primary action. It then calls refresh. refresh runs again on
 * the updater's two change signals and shows or hides the update divider and the update button
 * together, using the look PopoverFooterModel derives from the updater's footer presentation.
 * visibleItems reads the layout back, so it reports what is actually shown rather than what the
 * model intends.
 */
#include "Views/Popover/PopoverFooterView.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Services/UpdaterService.h"
#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriMenuButton.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Popover/PopoverDivider.h"
#include "Views/Popover/PopoverUpdateButton.h"

#include <QHBoxLayout>
#include <QMenu>

namespace tavirel {

namespace {

// Stats and Settings share this setup: the subheadline font, 10 px side margins, and a fixed size
// policy with a fixed height of rowHeight, so the layout neither stretches nor squeezes them.
ZeriHoverButton* pageButton(const QString& title, const QString& symbol)
{
    auto* button = new ZeriHoverButton(title, symbol);
    button->setLabelFont(zeriFont(ZeriTextStyle::subheadline));
    button->setContentsMargins(10, 0, 10, 0);
    button->setFixedHeight(PopoverFooterView::rowHeight);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// A 1 px wide line, dividerHeight tall, which takes 28 of the row's 36 px.
PopoverDivider* divider()
{
    auto* line = new PopoverDivider(Qt::Vertical);
    line->setFixedSize(1, PopoverFooterView::dividerHeight);
    return line;
}

} // namespace

// Members are initialised in the header's declaration order. menu_ reads more_->menu(), so more_
// must stay declared before menu_.
PopoverFooterView::PopoverFooterView(UpdaterService& updater, PopoverFooterCommands commands, QWidget* parent)
    : QWidget(parent)
    , updater_(updater)
    , commands_(std::move(commands))
    , layout_(new QHBoxLayout(this))
    , stats_(pageButton(QStringLiteral("Stats"), QStringLiteral("chart.bar.xaxis")))
    , settings_(pageButton(QStringLiteral("Settings"), QStringLiteral("gearshape")))
    , updateDivider_(divider())
    , update_(new PopoverUpdateButton)
    , more_(new ZeriMenuButton({ }, QStringLiteral("ellipsis")))
    , menu_(more_->menu())
{
    setFixedHeight(rowHeight);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);

    update_->setFixedHeight(rowHeight);

    // The ellipsis, 16 semibold, centred in a 46 × 36 frame that takes clicks as a whole.
    const QFont ellipsisFont = zeriSystemFont(16, QFont::DemiBold);
    more_->setLabelFont(ellipsisFont);
    // Worked example for a symbol side of 16: horizontal = 15 and vertical = 10, so the margins
    // are 15, 10, 15, 10. With a side of 17 they are 14, 9, 15, 10, so the odd pixel goes to the
    // right and bottom margins. The max keeps the left and top margins at zero when the symbol is
    // larger than the frame.
    const int side = int(ZeriLabelMetrics::symbolSide(ellipsisFont));
    const int horizontal = std::max(0, 46 - side) / 2;
    const int vertical = std::max(0, rowHeight - side) / 2;
    more_->setContentsMargins(horizontal, vertical, 46 - side - horizontal, rowHeight - side - vertical);
    more_->setFixedSize(46, rowHeight);
    more_->setAccessibleName(QStringLiteral("More"));
    more_->setToolTip(QStringLiteral("More"));
    const QColor menuText = palette().color(QPalette::WindowText);
    // Each handler checks its std::function before calling it, so an unbound command leaves the
    // entry inert instead of throwing std::bad_function_call.
    connect(menu_->addAction(SymbolCatalog::icon(QStringLiteral("info.circle"), menuText), QStringLiteral("About Tavirel")),
        &QAction::triggered, this, [this] {
            if (commands_.showAbout)
                commands_.showAbout();
        });
    menu_->addSeparator();
    connect(menu_->addAction(SymbolCatalog::icon(QStringLiteral("power"), ZeriColor::red().resolve(this)),
                QStringLiteral("Quit Tavirel")),
        &QAction::triggered, this, [this] {
            if (commands_.quit)
                commands_.quit();
        });

    connect(stats_, &QAbstractButton::clicked, this, [this] {
        if (commands_.showStats)
            commands_.showStats();
    });
    connect(settings_, &QAbstractButton::clicked, this, [this] {
        if (commands_.showSettings)
            commands_.showSettings();
    });
    // No check is needed here: setLook disables the button whenever the look is not clickable, so
    // clicks only arrive while there is an action to perform.
    connect(update_, &QAbstractButton::clicked, this, [this] { updater_.performPrimaryAction(); });

    layout_->addWidget(stats_);
    // The dividers added inline are not kept as members. visibleItems classifies any widget it
    // does not recognise as a divider. Only updateDivider_ is stored, because refresh has to hide
    // it.
    layout_->addWidget(divider());
    layout_->addWidget(settings_);
    layout_->addWidget(updateDivider_);
    // The update item keeps its natural width while there is room; when the row is narrow, the
    // flexible space gives way first and the page buttons never do.
    layout_->addWidget(update_);
    // The stretch is the only layout item without a widget, and visibleItems relies on that to
    // report flexibleSpace.
    layout_->addStretch(1);
    layout_->addWidget(divider());
    layout_->addWidget(more_);

    connect(&updater_, &UpdaterService::presentationStateChanged, this, &PopoverFooterView::refresh);
    connect(&updater_, &UpdaterService::availableUpdateChanged, this, &PopoverFooterView::refresh);
    // This call gives the footer its update state before any signal arrives.
    refresh();
}

void PopoverFooterView::refresh()
{
    const std::optional<UpdateFooterPresentation> presentation = updater_.footerPresentation();
    // The divider and the button always share visibility, so no divider is left standing between
    // Settings and the stretch.
    updateDivider_->setVisible(presentation.has_value());
    update_->setVisible(presentation.has_value());
    // While there is no presentation, the hidden button keeps its last look.
    if (presentation)
        update_->setLook(PopoverFooterModel::updateItemLook(*presentation));
}

std::vector<PopoverFooterItem> PopoverFooterView::visibleItems() const
{
    std::vector<PopoverFooterItem> items;
    // The loop runs in layout order, which is leading to trailing.
    for (int i = 0; i < layout_->count(); ++i) {
        QLayoutItem* item = layout_->itemAt(i);
        QWidget* widget = item->widget();
        // The spacer is reported unconditionally; it has no widget to hide.
        if (!widget) {
            items.push_back(PopoverFooterItem::flexibleSpace);
            continue;
        }
        // isHidden rather than isVisible, so the answer does not depend on whether the footer
        // itself is on screen yet.
        if (widget->isHidden())
            continue;
        if (widget == stats_)
            items.push_back(PopoverFooterItem::stats);
        else if (widget == settings_)
            items.push_back(PopoverFooterItem::settings);
        else if (widget == update_)
            items.push_back(PopoverFooterItem::updateItem);
        else if (widget == more_)
            items.push_back(PopoverFooterItem::moreMenu);
        else
            items.push_back(PopoverFooterItem::divider);
    }
    return items;
}

} // namespace tavirel
