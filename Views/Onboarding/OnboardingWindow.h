#pragma once

#include <QWidget>

#include <functional>

namespace tavirel {

// The tour's borderless window. Escape is taken before anything inside sees it: it closes an open
// drop-down list when there is one, else calls `onCancel` (when set), and goes no further.
class OnboardingWindow final : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingWindow(QWidget* parent = nullptr);

    std::function<void()> onCancel;

    // Puts `content` in the window, filling it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool handleKey(QEvent* event);

    QWidget* content_ = nullptr;
};

} // namespace tavirel
