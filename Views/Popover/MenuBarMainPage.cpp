/*
 * Builds the popover's main page and keeps it in step with the model. The constructor lays out a
 * fixed column: a header row (icon, name, status dot, status text, master switch), a divider, a
 * scrolling stack of cards, another divider and a footer frame. The now card's rows and the
 * footer's controls start empty and are filled later through setNowCardRows and setFooter. refresh
 * reads the model and sets the status colour, the switch, the titles and which cards are visible.
 * The constructor passes the page to observeEveryChange and then calls refresh once, so the first
 * frame already matches the model.
 */
#include "Views/Popover/MenuBarMainPage.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Popover/CappedScrollArea.h"
#include "Views/Popover/ObserveEveryChange.h"
#include "Views/Popover/PermissionsSectionContent.h"
#include "Views/Popover/PopoverDivider.h"
#include "Views/Popover/ZeriMappingCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavirel {

namespace {

// The 7-point dot beside the status text.
class StatusDot final : public QWidget {
public:
    // Its fixed 7 × 7 size is the whole drawing area; paintEvent fills it with one antialiased
    // ellipse.
    explicit StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }
    void setColor(const ZeriColor& colour)
    {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is resolved against this widget on each paint rather than stored as a
        // resolved value.
        painter.setBrush(colour_.resolve(this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    // Secondary until the first refresh sets green or secondary.
    ZeriColor colour_ = ZeriColor::secondary();
};

} // namespace

// The now card follows only the target's continuity, not the switch, and the permissions card
// follows only the permissions. For example, isEnabled false with permissions satisfied gives {
// isContinuous(target), false, "Off", false }.
MenuBarMainPage::State MenuBarMainPage::state(bool isEnabled, ControlTarget target, bool permissionsSatisfied)
{
    return { isContinuous(target), !permissionsSatisfied, isEnabled ? QStringLiteral("Active") : QStringLiteral("Off"),
        isEnabled };
}

MenuBarMainPage::MenuBarMainPage(TavirelModel& model, PermissionFlowCoordinating& permissionFlow,
                                 std::function<QPointF()> pointer, std::function<void()> onEditShortcut, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(18);
    column->addWidget(makeHeader());
    column->addWidget(new PopoverDivider(Qt::Horizontal, this));

    auto* cards = new QWidget;
    auto* stack = new QVBoxLayout(cards);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    // Left empty here; setNowCardRows supplies its only child.
    nowCard_ = new QWidget(cards);
    nowCardLayout_ = new QVBoxLayout(nowCard_);
    nowCardLayout_->setContentsMargins(8, 6, 8, 6);
    nowCardLayout_->setSpacing(10);
    stack->addWidget(nowCard_);
    // makeNoticeCard assigns storageText_ and storageDismiss_ through its reference parameters, so
    // storageText_ can be used on the next line only because this call runs first.
    storageCard_ = makeNoticeCard(QStringLiteral("Not Saved"), ZeriColor::red(), storageText_, storageDismiss_,
        [this] { model_.dismissStorageProblem(); });
    // Its text names the file and the command that mends it: selected with the mouse or the keyboard
    // (a click gives it the focus; it is no Tab stop), so that a long path need not be typed again.
    storageText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    stack->addWidget(storageCard_);
    // The title starts as the constant; refresh replaces it with the model's current title text.
    keptAsideCard_ = makeNoticeCard(QString::fromLatin1(TavirelModel::settingsKeptAsideTitle), ZeriColor::orange(),
        keptAsideText_, keptAsideDismiss_, [this] { model_.dismissSettingsKeptAside(); });
    stack->addWidget(keptAsideCard_);
    // Starts with the "Permissions Needed" heading; refresh switches it when only a touchpad is
    // missing.
    permissionsCard_ = new ZeriCard(QString::fromUtf8(permissionsNeededTitle), QStringLiteral("exclamationmark.shield.fill"),
        new PermissionsSectionContent(model_, permissionFlow, std::move(pointer)), ZeriColor::orange());
    stack->addWidget(permissionsCard_);
    mappingCard_ = new ZeriMappingCard(model_, std::move(onEditShortcut));
    stack->addWidget(mappingCard_);
    // Keeps the cards at the top when they need less than the scroll area's height.
    stack->addStretch(1);
    // Each card keeps the height its content asks for at the width it is given (a wrapped text takes
    // more lines where the scroll bar narrows the stack); when they do not all fit, the stack scrolls
    // rather than squeezing a card's wrapped texts onto fewer lines than they need. A fixed height
    // would be the one asked for at the card's preferred width, and cut the first and last lines.
    for (QWidget* card : { nowCard_, static_cast<QWidget*>(storageCard_), static_cast<QWidget*>(keptAsideCard_),
             static_cast<QWidget*>(permissionsCard_), static_cast<QWidget*>(mappingCard_) })
        card->setSizePolicy(card->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    // The stack ends with the mapping card's sensitivity row and its 13 points of padding below.
    column->addWidget(new CappedScrollArea(ZeriGlass::zeriGlassContainer(cards, 12), cardsMaximumHeight, this, 12));

    column->addWidget(new PopoverDivider(Qt::Horizontal, this));
    // Fixed at footerHeight whether or not setFooter has given it controls.
    footerFrame_ = new QWidget(this);
    footerFrame_->setFixedHeight(footerHeight);
    auto* footerRow = new QHBoxLayout(footerFrame_);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(8);
    column->addWidget(footerFrame_);

    observeEveryChange(model_, *this);
    // Sets every visibility and text before the page is first shown.
    refresh();
}

ZeriCard* MenuBarMainPage::makeNoticeCard(const QString& title, const ZeriColor& accent, ZeriText*& text,
    ZeriGlassButton*& button, std::function<void()> dismiss)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    text = new ZeriText(QString(), zeriFont(ZeriTextStyle::caption), ZeriColor::primary(), content);
    text->setWrapping(true);
    column->addWidget(text);
    button = new ZeriGlassButton(QStringLiteral("OK"), QString(), false, content);
    button->setControlSize(ZeriControlSize::small);
    // With this page as the context, the connection ends when the page is destroyed.
    connect(button, &QAbstractButton::clicked, this, std::move(dismiss));
    column->addWidget(button, 0, Qt::AlignLeading);
    return new ZeriCard(title, QStringLiteral("exclamationmark.triangle.fill"), content, accent);
}

void MenuBarMainPage::showNotice(ZeriCard* card, ZeriText* text, const std::optional<QString>& notice)
{
    // Visibility follows only whether the model has a notice; when it has none, the old text stays
    // but is hidden.
    card->setVisible(notice.has_value());
    // The text is set only when it differs, so an unchanged notice does not trigger a new layout
    // on every refresh.
    if (notice && text->text() != *notice)
        text->setText(*notice);
}

QWidget* MenuBarMainPage::makeHeader()
{
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel(header_);
    icon->setFixedSize(38, 38);
    icon->setScaledContents(true);
    // The pixmap is rendered once, at the device pixel ratio the header has while it is being
    // built.
    icon->setPixmap(SymbolCatalog::applicationIcon().pixmap(QSize(38, 38), devicePixelRatioF()));
    icon->setAccessibleName(QStringLiteral("Tavirel"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(new ZeriText(QStringLiteral("Tavirel"), zeriFont(ZeriTextStyle::headline), ZeriColor::primary(), header_),
        0, Qt::AlignVCenter);
    row->addStretch(1);
    dot_ = new StatusDot(header_);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    status_ = new ZeriText(QString(), zeriFont(ZeriTextStyle::subheadline, QFont::Medium), ZeriColor::secondary(), header_);
    row->addWidget(status_, 0, Qt::AlignVCenter);
    masterSwitch_ = new ZeriSwitch(ZeriControlSize::small, header_);
    masterSwitch_->setAccessibleName(QStringLiteral("Enable Tavirel"));
    // The switch only writes to the model here; its shown state is set back from the model in
    // refresh.
    connect(masterSwitch_, &ZeriSwitch::edited, this, [this](bool on) { model_.setIsEnabled(on); });
    row->addWidget(masterSwitch_, 0, Qt::AlignVCenter);
    return header_;
}

void MenuBarMainPage::setNowCardRows(QWidget* rows)
{
    // Each old item and its widget are deleted before the new rows are added; a null rows argument
    // just empties the card.
    while (QLayoutItem* item = nowCardLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (rows)
        nowCardLayout_->addWidget(rows);
}

void MenuBarMainPage::setFooter(QWidget* footer)
{
    // This cast relies on the footer frame's layout being the QHBoxLayout created in the
    // constructor.
    auto* row = static_cast<QHBoxLayout*>(footerFrame_->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (footer)
        row->addWidget(footer);
}

void MenuBarMainPage::refresh()
{
    const State s = state(model_.isEnabled(), model_.controlTarget(), model_.permissionsSatisfied());
    // The dot and the status text share one colour: green as text when enabled, otherwise
    // secondary.
    const ZeriColor colour = s.active ? ZeriColor::green().asText() : ZeriColor::secondary();
    static_cast<StatusDot*>(dot_)->setColor(colour);
    status_->setText(s.statusText);
    status_->setColor(colour);
    masterSwitch_->setOn(model_.isEnabled());
    nowCard_->setVisible(s.showsNowCard);
    permissionsCard_->setVisible(s.showsPermissionsCard);
    // With no touchpad connected and nothing else missing, no permission is needed: the card only
    // says that a touchpad is missing.
    const bool onlyTouchpadMissing = model_.touchpadAccess() == TouchpadAccess::noTouchpad
        && !model_.backgroundControlReady() && (!model_.needsAccessibilityPermission() || model_.accessibilityTrusted());
    const QString permissionsTitle = QString::fromUtf8(onlyTouchpadMissing ? noTouchpadTitle : permissionsNeededTitle);
    // The card's title is compared first and written through its label, so an unchanged heading is
    // not set again.
    if (permissionsCard_->title() != permissionsTitle)
        permissionsCard_->label()->setText(permissionsTitle);
    showNotice(storageCard_, storageText_, model_.storageProblem());
    showNotice(keptAsideCard_, keptAsideText_, model_.settingsKeptAside());
    // The kept-aside heading comes from the model on every refresh, replacing the constant used at
    // construction.
    if (keptAsideCard_->title() != model_.settingsKeptAsideTitleText())
        keptAsideCard_->label()->setText(model_.settingsKeptAsideTitleText());
}

} // namespace tavirel
