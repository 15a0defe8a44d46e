#pragma once

#include <QWidget>

namespace tavirel {

// The faint rounded panel that holds a page's settings and summaries: its content padded 14 points
// on every side on white 4.5 % with a white 11 % rim. It sets no size beyond its padding.
class OnboardingControlSurface : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingControlSurface(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

    static constexpr int padding = 14;
    static constexpr double cornerRadius = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

} // namespace tavirel
