#pragma once

#include "Views/Kit/ZeriMenuButton.h"
#include "Views/Popover/PopoverFooterModel.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMenu;

namespace tavirel {

class PopoverDivider;
class PopoverUpdateButton;
class UpdaterService;
class ZeriHoverButton;

// What the footer's items do; the popover root binds them to its page and to the shell's quit.
struct PopoverFooterCommands {
    std::function<void()> showStats;
    std::function<void()> showSettings;
    std::function<void()> showAbout;
    std::function<void()> quit;
};

// The row under the main page: "Stats" and "Settings", the update service's button while it has
// something to show, and the "More" menu with the about page and "Quit Tavirel". 36 high, items 8
// apart, every button in the quiet hover style. It follows what the update service publishes.
class PopoverFooterView final : public QWidget {
    Q_OBJECT

public:
    PopoverFooterView(UpdaterService& updater, PopoverFooterCommands commands, QWidget* parent = nullptr);

    // The items shown now, leading to trailing (read from the widgets).
    std::vector<PopoverFooterItem> visibleItems() const;

    ZeriHoverButton* statsButton() const { return stats_; }
    ZeriHoverButton* settingsButton() const { return settings_; }
    PopoverUpdateButton* updateButton() const { return update_; }
    ZeriMenuButton* moreButton() const { return more_; }
    QMenu* moreMenu() const { return menu_; }

    static constexpr int rowHeight = 36;
    static constexpr int dividerHeight = 28;

public slots:
    void refresh();

private:
    UpdaterService& updater_;
    PopoverFooterCommands commands_;
    QHBoxLayout* layout_;
    ZeriHoverButton* stats_;
    ZeriHoverButton* settings_;
    PopoverDivider* updateDivider_;
    PopoverUpdateButton* update_;
    ZeriMenuButton* more_;
    QMenu* menu_;
};

} // namespace tavirel
