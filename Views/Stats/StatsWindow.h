#pragma once

#include <QWidget>

class QScrollArea;

namespace tavirel {

class AppearancePreferences;
class Clock;
class StatsView;
class UsageStatsStore;

// The statistics window as the program shows it: "Tavirel Stats", a fixed 520 × 620 points with a
// title bar holding only a close button, the statistics with their header in a scroll view whose
// look follows the glass preference. Ctrl+W closes it as any window of the desktop (without a window
// manager there is no title bar to close it from); closing only hides it. The scroll view holds the
// focus, so the arrow and page keys scroll at once; it shows no focus and is no Tab stop.
class StatsWindow final : public QWidget {
    Q_OBJECT

public:
    // `store`, `calendar` and `appearance` must outlive the window.
    StatsWindow(const UsageStatsStore& store, const Clock& calendar, AppearancePreferences& appearance,
                QWidget* parent = nullptr);

    static constexpr int fixedWidth = 520;
    static constexpr int fixedHeight = 620;
    static QString title();

    QScrollArea* scrollArea() const { return scroll_; }
    StatsView* statsView() const { return view_; }

private:
    QScrollArea* scroll_;
    StatsView* view_;
};

} // namespace tavirel
