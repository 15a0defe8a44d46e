/*
 * Renders the permissions card from the model's permission state. refresh derives Content from the
 * model's inputs, does nothing when it equals what is shown, and otherwise replaces the whole body
 * widget with a fresh one. Every change signal of the model triggers refresh, so the card follows
 * the model and keeps no state beyond the last shown Content. Grant buttons start the permission
 * flow from a square around the pointer, read through the supplied callback when the button is
 * pressed.
 */
#include "Views/Popover/PermissionsSectionContent.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Services/PermissionFlowCoordinating.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Popover/ObserveEveryChange.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavirel {

PermissionsSectionContent::PermissionsSectionContent(TavirelModel& model, PermissionFlowCoordinating& permissionFlow,
                                                     std::function<QPointF()> pointer, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , permissionFlow_(permissionFlow)
    , pointer_(std::move(pointer))
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    // Connected before the first refresh; that refresh also fills shown_, which shown()
    // dereferences without a check.
    observeEveryChange(model_, *this);
    refresh();
}

PermissionsSectionModel::Inputs PermissionsSectionContent::inputs(const TavirelModel& model)
{
    return { model.permissionsSatisfied(), model.backgroundControlReady(), model.keyControlNeed(),
        model.accessibilityTrusted(), model.rawTrackpadReady(), model.touchpadAccess() };
}

void PermissionsSectionContent::refresh()
{
    const PermissionsSectionModel::Content content = PermissionsSectionModel::content(inputs(model_));
    // All of the model's change signals arrive here, not only permission ones; the equality check
    // keeps unrelated changes from destroying and recreating the widgets.
    if (shown_ && *shown_ == content)
        return;
    rebuild(content);
}

void PermissionsSectionContent::rebuild(const PermissionsSectionModel::Content& content)
{
    shown_ = content;
    // The old buttons are children of the old body and die with it, so their pointers are dropped
    // before it is deleted.
    grantButtons_.clear();
    openSettings_ = nullptr;
    // Deleting the old body takes it out of layout_, so the new body appended next is the layout's
    // only widget.
    delete body_;
    body_ = new QWidget(this);
    layout_->addWidget(body_);

    if (content.granted) {
        auto* row = new QHBoxLayout(body_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* mark = new QLabel(body_);
        const QFont font = zeriFont(ZeriTextStyle::subheadline);
        // The checkmark is sized to the font's line height so it matches the text beside it.
        const qreal side = QFontMetricsF(font).height();
        mark->setPixmap(SymbolCatalog::pixmap(QStringLiteral("checkmark.circle.fill"), QSizeF(side, side),
            ZeriColor::green().resolve(this), devicePixelRatioF()));
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto* text = new ZeriText(PermissionsSectionModel::grantedText, font, ZeriColor::primary(), body_);
        row->addWidget(text, 0, Qt::AlignVCenter);
        row->addStretch(1);
        openSettings_ = new ZeriGlassButton(PermissionsSectionModel::openSettingsTitle, QString(), false, body_);
        openSettings_->setControlSize(ZeriControlSize::small);
        connect(openSettings_, &QAbstractButton::clicked, this, [this] { model_.openPrivacySettings(); });
        row->addWidget(openSettings_, 0, Qt::AlignVCenter);
        return;
    }

    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!content.notice.isEmpty()) {
        auto* notice = new ZeriText(content.notice, zeriFont(ZeriTextStyle::subheadline), ZeriColor::primary(), body_);
        notice->setWrapping(true);
        column->addWidget(notice);
    }
    for (const PermissionsSectionModel::RequestRow& request : content.requests) {
        auto* item = new QVBoxLayout;
        item->setSpacing(4);
        auto* button = new ZeriGlassButton(request.buttonTitle, QString(), true, body_);
        // The pane is copied into the capture, while the pointer position is read at click time,
        // not when the row is built.
        const PermissionPane pane = request.pane;
        connect(button, &QAbstractButton::clicked, this, [this, pane] {
            permissionFlow_.start(pane, PermissionsSectionModel::sourceFrame(pointer_()));
        });
        grantButtons_.push_back(button);
        item->addWidget(button, 0, Qt::AlignLeading);
        auto* detail = new ZeriText(request.detail, zeriFont(ZeriTextStyle::caption), ZeriColor::secondary(), body_);
        detail->setWrapping(true);
        item->addWidget(detail);
        column->addLayout(item);
    }
    // Returning early adds no empty hint label, which would otherwise take up space and spacing.
    if (content.hint.isEmpty())
        return;
    auto* hint = new ZeriText(content.hint, zeriFont(ZeriTextStyle::caption), ZeriColor::secondary(), body_);
    hint->setWrapping(true);
    column->addWidget(hint);
}

} // namespace tavirel
