#pragma once

#include "Views/Kit/ZeriAnimation.h"

#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;

namespace tavirel {

// The kit's segmented control: options bound to one value the caller owns. Where native glass is
// drawn it is a glass capsule (the track) holding the captions, with one accent-coloured glass pill
// behind the chosen option that slides to a newly chosen one; elsewhere it is the platform's
// segmented look (adjacent push buttons, the chosen one checked).
//
// The value belongs to the caller: setSelection() shows it without announcing anything; a click on
// an option stores its value and announces it with selectionWritten(), also when it was already the
// chosen one. Values are QVariants compared with ==, and must be distinct within one picker.
//
// To assistive technology it is a group named by its accessible name (the owner gives it the
// picker's title) holding one radio button per option, checked on the chosen one; every change of
// the choice, by a click or by setSelection(), is told as such.
class ZeriGlassSegmentedPicker : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        QVariant value;
        QString title;                      // shown verbatim
        std::optional<QString> systemImage; // carried along; neither form draws it
    };

    enum class Form { glass, fallback };

    ZeriGlassSegmentedPicker(const QVariant& selection, std::vector<Segment> segments, QWidget* parent = nullptr);
    ~ZeriGlassSegmentedPicker() override;

    // The form for the given inputs, tested in this order: a UI-lab snapshot gives the fallback;
    // then the flag on and a compositor running give glass; anything else the fallback.
    static Form chooseForm(bool isSnapshot, bool liquidGlassEnabled, bool compositorRunning);
    // The index of the option whose value equals `selection`; none when no option matches.
    static std::optional<int> selectedIndex(const std::vector<Segment>& segments, const QVariant& selection);

    // Glass-form geometry: captions in a row 3 apart, the row padded by 3, each caption padded by 4
    // above and below; the pill moves with the snappy curve (spring, response 0.3 s, damping 0.85).
    static constexpr int rowSpacing = 3;
    static constexpr int trackPadding = 3;
    static constexpr int captionVerticalPadding = 4;
    static inline const ZeriTransition pickTransition = ZeriTransition::snappy(0.3);

    QVariant selection() const { return selection_; }
    void setSelection(const QVariant& selection);
    const std::vector<Segment>& segments() const { return segments_; }

    Form form() const { return form_; }
    // Chooses the form again (the glass flag, the compositor or the snapshot variable may have changed).
    void refreshForm();

    // The option buttons, in list order (their accessible names are the captions).
    QWidget* segmentButton(int index) const;
    // Where the pill is drawn now (mid-slide included); none without a selected option or in the
    // fallback form.
    std::optional<QRectF> shownPillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionWritten(const QVariant& value);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class SegmentButton;
    friend class SegmentButton;

    void pick(int index);
    void markChosen(bool announce);
    std::optional<QRectF> targetPillRect() const;

    QVariant selection_;
    std::vector<Segment> segments_;
    std::vector<SegmentButton*> buttons_;
    QHBoxLayout* layout_;
    Form form_ = Form::fallback;
    std::optional<QRectF> pillFrom_;
    ZeriAnimatedValue slide_;
};

} // namespace tavirel
