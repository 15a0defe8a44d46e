#include "Views/Kit/ZeriGlassSegmentedPicker.h"

#include "Platform/Appearance/AccessibilityOptions.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

namespace tavirel {

namespace {

// Set on each option from its start: whether it is the chosen one (also how its accessible finds it).
constexpr const char* segmentChosenProperty = "_tavirel_segment_chosen";

} // namespace

// One option. In the glass form it draws only its caption (the picker draws track and pill) and
// counts clicks anywhere in its capsule; in the fallback form it is a checkable push button.
class ZeriGlassSegmentedPicker::SegmentButton final : public QAbstractButton {
public:
    SegmentButton(ZeriGlassSegmentedPicker* picker, int index)
        : QAbstractButton(picker), picker_(picker), index_(index)
    {
        setProperty(segmentChosenProperty, false);
        // The caption is kept out of QAbstractButton::text so that "&" never turns into a shortcut.
        setAccessibleName(picker->segments_[size_t(index)].title);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, picker, [picker, index] { picker->pick(index); });
    }

    bool isSelected() const { return ZeriGlassSegmentedPicker::selectedIndex(picker_->segments_, picker_->selection_) == index_; }
    QString title() const { return picker_->segments_[size_t(index_)].title; }

    QFont captionFont() const
    {
        return zeriFont(ZeriTextStyle::caption, isSelected() ? QFont::DemiBold : QFont::Normal);
    }

    QSize sizeHint() const override
    {
        if (picker_->form_ == Form::glass) {
            const QFontMetrics fm(zeriFont(ZeriTextStyle::caption, QFont::DemiBold));
            return QSize(fm.horizontalAdvance(title()) + 12, fm.height() + 2 * captionVerticalPadding);
        }
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = title();
        option.fontMetrics = QFontMetrics(zeriFont(ZeriTextStyle::caption));
        const QSize content(option.fontMetrics.horizontalAdvance(title()) + 8, option.fontMetrics.height());
        return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
    }

protected:
    bool hitButton(const QPoint& pos) const override
    {
        if (picker_->form_ == Form::glass)
            return zeriCapsule(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
        return QAbstractButton::hitButton(pos);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (picker_->form_ == Form::glass) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(captionFont());
            p.setPen(isSelected() ? ZeriColor::labelOn(ZeriColor::accent().resolve(this)) : ZeriColor::primary().resolve(this));
            const QString shown = QFontMetrics(p.font()).elidedText(title(), Qt::ElideRight, width());
            p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
            return;
        }
        if (isSelected()) {
            // A pressed-in bezel alone barely shows on some styles and palettes, and a style lightens
            // a checked button's colour its own way: the chosen segment is the window's accent, with
            // its caption in the label colour on it, as a segmented control shows it.
            p.setRenderHint(QPainter::Antialiasing);
            const QColor accent = ZeriColor::accent().resolve(this);
            QColor fill = accent;
            if (isDown())
                fill = fill.darker(115);
            if (!isEnabled())
                p.setOpacity(0.45);
            p.fillPath(zeriContinuousRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4), fill);
            p.setFont(captionFont());
            p.setPen(ZeriColor::labelOn(accent));
            const QString shown = QFontMetrics(p.font()).elidedText(title(), Qt::ElideRight, width() - 8);
            p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
            return;
        }
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = title();
        option.state |= QStyle::State_Off;
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        p.setFont(zeriFont(ZeriTextStyle::caption));
        option.fontMetrics = QFontMetrics(p.font());
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    }

private:
    ZeriGlassSegmentedPicker* picker_;
    int index_;
};

namespace {

// The picker is read as a group named by its title (the owner names it), and each option as a radio
// button named by its caption that says whether it is the chosen one: a segmented control that tells
// its choice to a screen reader, in both forms, whatever the drawing shows.
class SegmentedPickerAccessible final : public QAccessibleWidget {
public:
    explicit SegmentedPickerAccessible(QWidget* picker) : QAccessibleWidget(picker, QAccessible::Grouping) { }
};

class SegmentAccessible final : public QAccessibleWidget {
public:
    explicit SegmentAccessible(QAbstractButton* segment) : QAccessibleWidget(segment, QAccessible::RadioButton) { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = widget()->property(segmentChosenProperty).toBool();
        return s;
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return { };
        return { QAccessibleActionInterface::toggleAction() };
    }

    void doAction(const QString& name) override
    {
        if (name == QAccessibleActionInterface::toggleAction() && widget()->isEnabled())
            static_cast<QAbstractButton*>(widget())->click();
    }
};

QAccessibleInterface* segmentedPickerAccessibleFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("tavirel::ZeriGlassSegmentedPicker"))
        return new SegmentedPickerAccessible(static_cast<QWidget*>(object));
    // The options have no meta-object of their own: they are found by their mark.
    if (className == QLatin1String("QAbstractButton") && object->property(segmentChosenProperty).isValid())
        return new SegmentAccessible(static_cast<QAbstractButton*>(object));
    return nullptr;
}

} // namespace

ZeriGlassSegmentedPicker::Form ZeriGlassSegmentedPicker::chooseForm(bool isSnapshot, bool liquidGlassEnabled,
                                                                    bool compositorRunning)
{
    if (isSnapshot)
        return Form::fallback;
    if (liquidGlassEnabled && compositorRunning)
        return Form::glass;
    return Form::fallback;
}

std::optional<int> ZeriGlassSegmentedPicker::selectedIndex(const std::vector<Segment>& segments, const QVariant& selection)
{
    for (size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].value == selection)
            return int(i);
    }
    return std::nullopt;
}

ZeriGlassSegmentedPicker::ZeriGlassSegmentedPicker(const QVariant& selection, std::vector<Segment> segments, QWidget* parent)
    : QWidget(parent)
    , selection_(selection)
    , segments_(std::move(segments))
    , layout_(new QHBoxLayout(this))
    , slide_(1.0, zeriUpdateOnFrame(this))
{
    static const bool installed = [] {
        QAccessible::installFactory(segmentedPickerAccessibleFactory);
        return true;
    }();
    (void)installed;
    // Named by its owner with the picker's title; each option is named by its caption.
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (size_t i = 0; i < segments_.size(); ++i) {
        auto* button = new SegmentButton(this, int(i));
        buttons_.push_back(button);
        layout_->addWidget(button, 1);
    }
    markChosen(false);
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, &ZeriGlassSegmentedPicker::refreshForm);
    refreshForm();
}

ZeriGlassSegmentedPicker::~ZeriGlassSegmentedPicker() = default;

void ZeriGlassSegmentedPicker::refreshForm()
{
    // Read in the rule's order: the snapshot variable first.
    const bool snapshot = ZeriGlass::isSnapshot();
    const Form next = chooseForm(snapshot, ZeriGlass::isEnabled(this),
                                 !snapshot && AccessibilityOptions::shared().compositorRunning());
    const bool changed = next != form_;
    form_ = next;
    if (form_ == Form::glass) {
        layout_->setContentsMargins(trackPadding, trackPadding, trackPadding, trackPadding);
        layout_->setSpacing(rowSpacing);
    } else {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
    }
    if (changed) {
        slide_.jumpTo(1.0);
        pillFrom_.reset();
        for (auto* b : buttons_)
            b->updateGeometry();
        updateGeometry();
    }
    update();
    for (auto* b : buttons_)
        b->update();
}

QWidget* ZeriGlassSegmentedPicker::segmentButton(int index) const
{
    if (index < 0 || size_t(index) >= buttons_.size())
        return nullptr;
    return buttons_[size_t(index)];
}

void ZeriGlassSegmentedPicker::setSelection(const QVariant& selection)
{
    if (selection == selection_)
        return;
    // A change made elsewhere is shown at once, not slid.
    selection_ = selection;
    slide_.jumpTo(1.0);
    pillFrom_.reset();
    update();
    for (auto* b : buttons_)
        b->update();
    markChosen(true);
}

void ZeriGlassSegmentedPicker::markChosen(bool announce)
{
    // Each option whose choice changed tells assistive technology so.
    const std::optional<int> chosen = selectedIndex(segments_, selection_);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const bool now = chosen == int(i);
        if (buttons_[i]->property(segmentChosenProperty).toBool() == now)
            continue;
        buttons_[i]->setProperty(segmentChosenProperty, now);
        if (announce) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(buttons_[i], changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void ZeriGlassSegmentedPicker::pick(int index)
{
    const QVariant value = segments_[size_t(index)].value;
    if (form_ == Form::glass) {
        const auto from = shownPillRect();
        const bool moves = value != selection_;
        selection_ = value;
        if (moves && from) {
            pillFrom_ = from;
            slide_.jumpTo(0.0);
            slide_.animateTo(1.0, pickTransition);
        }
    } else {
        selection_ = value;
    }
    update();
    for (auto* b : buttons_)
        b->update();
    markChosen(true);
    // Written every time, also for the option already chosen.
    emit selectionWritten(value);
}

std::optional<QRectF> ZeriGlassSegmentedPicker::targetPillRect() const
{
    if (form_ != Form::glass)
        return std::nullopt;
    const auto index = selectedIndex(segments_, selection_);
    if (!index)
        return std::nullopt;
    return QRectF(buttons_[size_t(*index)]->geometry());
}

std::optional<QRectF> ZeriGlassSegmentedPicker::shownPillRect() const
{
    const auto target = targetPillRect();
    if (!target || !pillFrom_ || !slide_.isAnimating())
        return target;
    const double t = slide_.value();
    const QRectF& a = *pillFrom_;
    return QRectF(a.x() + (target->x() - a.x()) * t, a.y() + (target->y() - a.y()) * t,
                  a.width() + (target->width() - a.width()) * t, a.height() + (target->height() - a.height()) * t);
}

QSize ZeriGlassSegmentedPicker::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (auto* b : buttons_) {
        const QSize s = b->sizeHint();
        width = std::max(width, s.width());
        height = std::max(height, s.height());
    }
    const QMargins m = layout_->contentsMargins();
    const int count = int(buttons_.size());
    return QSize(width * count + layout_->spacing() * std::max(0, count - 1) + m.left() + m.right(),
                 height + m.top() + m.bottom());
}

QSize ZeriGlassSegmentedPicker::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

bool ZeriGlassSegmentedPicker::event(QEvent* event)
{
    if (event->type() == ZeriGlass::flagChangeEventType() || event->type() == QEvent::ParentChange)
        refreshForm();
    return QWidget::event(event);
}

void ZeriGlassSegmentedPicker::paintEvent(QPaintEvent*)
{
    if (form_ != Form::glass)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = ZeriColor::isDark(palette());
    paintNativeGlass(p, zeriCapsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), QColor(0, 0, 0, 0), dark);
    if (const auto pill = shownPillRect()) {
        const QPainterPath path = zeriCapsule(*pill);
        // The pill is the window's accent, the ground of the chosen caption, under the faint glass of
        // a dark pane whatever the palette.
        const QColor fill = ZeriColor::accent().resolve(this);
        p.fillPath(path, fill);
        paintNativeGlass(p, path, fill, true, 0.0);
    }
}

} // namespace tavirel
