#pragma once

#include "Views/Kit/ZeriAnimation.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace tavirel {

// The status line beside a practice page's navigation bar: a dotted circle and the hint in the
// secondary colour while the practice is open, a green filled checkmark and the recognised text once
// it is done. A change made inside an animation cross-fades the old and the new content.
class OnboardingSuccessLabel : public QWidget {
    Q_OBJECT

public:
    OnboardingSuccessLabel(const QString& text, bool complete, QWidget* parent = nullptr);

    // Without a transition the content changes at once.
    void setContent(const QString& text, bool complete, std::optional<ZeriTransition> transition = std::nullopt);

    QString text() const { return text_; }
    bool isComplete() const { return complete_; }
    static QString symbol(bool complete);
    static QColor colour(bool complete);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintContent(QPainter& painter, const QString& text, bool complete);

    QString text_;
    bool complete_;
    QString previousText_;
    bool previousComplete_ = false;
    ZeriAnimatedValue fade_;
};

} // namespace tavirel
