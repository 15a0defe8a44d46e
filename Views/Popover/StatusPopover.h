#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

namespace tavirel {

// The popup of the tray icon: a frameless window of the content's size with the popover's rounded
// surface behind it, shown beside the icon above every other window. It closes when it loses the
// activation to a window that is not its own (its dialogs, menus and alerts are its own), or when
// told to; it is never destroyed by closing and shows again as it was.
class StatusPopover final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 12;

    // Takes `content` (its size is the window's size).
    explicit StatusPopover(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    bool isShown() const { return isVisible(); }
    // The content's own size, which the window takes wherever the screen has room for it.
    QSize preferredSize() const { return preferredSize_; }
    // The least height the content serves at (its body scrolling), 0 where it names none.
    int minimumHeight() const;
    // Makes the window and its content `height` tall (the preferred height at most), as a short screen
    // needs: the content's body scrolls rather than running off the screen.
    void fitHeight(int height);
    // Shows the window at `topLeft` and asks for the activation.
    void presentAt(const QPoint& topLeft);
    // Makes it the active window again.
    void activate();
    // Whether `window` is the popup or a window opened from it (a dialog, a menu, an alert, a help
    // panel handed to it).
    bool ownsWindow(const QWidget* window) const;
    // Whether the desktop point lies in the popup or in one of its own windows.
    bool ownsPoint(const QPoint& globalPoint) const;
    // Whether losing the activation to `nowActive` (none: to another program) closes the popup.
    static bool closesOnDeactivation(bool nowActiveIsOwn, bool ownPopupOrModalOpen) { return !nowActiveIsOwn && !ownPopupOrModalOpen; }

    // Paints once per show: the time of the first paint after presentAt, for the benchmark's log.
    void setFirstPaintObserver(std::function<void()> observer) { firstPaintObserver_ = std::move(observer); }

signals:
    // The window closed (by any road); emitted once per close.
    void closed();
    // It lost the activation to a window that is not its own.
    void deactivatedAway();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Escape closes an open drop-down list first, then the popup.
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void checkActivation();

    QWidget* content_;
    QSize preferredSize_;
    bool awaitingFirstPaint_ = false;
    std::function<void()> firstPaintObserver_;
};

} // namespace tavirel
