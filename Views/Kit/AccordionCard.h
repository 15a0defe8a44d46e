#pragma once

#include "Views/Kit/ZeriAnimation.h"

#include <QAbstractButton>
#include <QWidget>

namespace tavirel {

// A collapsible section: a header row (symbol and title, the summary, a chevron) and below it the
// content, shown only while expanded. A click anywhere on the header inverts the expanded flag,
// with the chevron turning and the content fading and unfolding over 0.18 s (ease-in-out). No card
// surface, no glass: a full-width block between two thin divider lines.
//
// The flag belongs to the caller: setExpanded() shows the caller's value at once; a click on the
// header stores the inverted flag and announces it with expandedWritten().
class AccordionCard : public QWidget {
    Q_OBJECT

public:
    // `content` (may be null) is made once by the caller and becomes the card's child.
    AccordionCard(const QString& title, const QString& systemImage, const QString& summary, bool isExpanded,
                  QWidget* content, QWidget* parent = nullptr);

    static constexpr int horizontalPadding = 10;
    static constexpr int verticalPadding = 15;
    static constexpr int headerSpacing = 8;
    static constexpr int contentTopPadding = 12;
    static constexpr double chevronPointSize = 11;
    static inline const ZeriTransition toggleTransition = ZeriTransition::easeInOut(0.18);
    // The chevron points right when collapsed and turns 90 degrees clockwise (down) when expanded.
    static double chevronAngle(bool expanded) { return expanded ? 90.0 : 0.0; }

    QString title() const { return title_; }
    QString systemImage() const { return systemImage_; }
    QString summary() const { return summary_; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

    QWidget* content() const { return content_; }
    QAbstractButton* headerButton() const;
    // What is drawn now (mid-animation values included).
    double shownChevronAngle() const { return chevron_.value(); }
    double shownReveal() const { return reveal_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void expandedWritten(bool expanded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Header;
    class Dividers;

    void toggle();
    void onFrame();
    void layoutChildren();
    int headerHeight() const;
    int contentHeight(int width) const;

    QString title_;
    QString systemImage_;
    QString summary_;
    bool expanded_;
    QWidget* content_;
    Header* header_;
    Dividers* dividers_;
    ZeriAnimatedValue chevron_;
    ZeriAnimatedValue reveal_;
};

} // namespace tavirel
