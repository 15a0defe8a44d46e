#pragma once

#include <QPointer>
#include <QWidget>

namespace tavirel {

// The UI lab's one window: an ordinary top-level window holding exactly one surface as its content,
// at a fixed size. Closing it reports willClose().
class UILabWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* title = "Tavirel UI Lab";

    // Titled, closable and minimisable; or borderless with a black background (the tour).
    explicit UILabWindow(bool borderless, QWidget* parent = nullptr);

    // Takes `content` as its child, filling the window, and sizes the window to `size`.
    void setContent(QWidget* content, const QSize& size);
    QWidget* content() const { return content_.data(); }
    // Centres the window on its screen, shows it in front and gives it the focus.
    void present();

signals:
    void willClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> content_;
};

} // namespace tavirel
