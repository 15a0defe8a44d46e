#pragma once

#include <QWidget>

namespace tavirel {

class OnboardingLabel;

// The three-line title block of every tour page: a tracked cyan eyebrow, a large title that wraps
// within `titleWidth`, and a secondary detail that wraps to the width offered and is never cut off.
class OnboardingPageTitle : public QWidget {
    Q_OBJECT

public:
    // `availableWidth` is the width the page offers the block (the step area's).
    OnboardingPageTitle(const QString& eyebrow, const QString& title, const QString& detail,
                        double titleWidth = defaultTitleWidth, int availableWidth = defaultAvailableWidth,
                        QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDetail(const QString& detail);
    QString eyebrow() const;
    QString title() const;
    QString detail() const;

    static constexpr double defaultTitleWidth = 820;
    static constexpr int defaultAvailableWidth = 1100;
    static constexpr int spacing = 9;

private:
    OnboardingLabel* eyebrow_;
    OnboardingLabel* title_;
    OnboardingLabel* detail_;
};

} // namespace tavirel
