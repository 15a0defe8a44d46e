// A refused login item on a real X screen: the popup's Settings page says from the start that the entry
// cannot be read, and after a click the whole refusal under the switch, what to remove and which folder to
// make included, wrapped inside the popup, every line shown.

#include "PopoverTestRig.h"
#include "Platform/Session/AutostartLoginItem.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Popover/SettingsPageView.h"
#include "Views/Popover/StatusPopover.h"
#include "support/GrabWhenStill.h"
#include "support/OtherUser.h"
#include "support/PollUntil.h"
#include "support/ScopedEnvironment.h"
#include "support/Xdotool.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <vector>

#include <unistd.h>

using namespace tavirel;

namespace {

class LoginItemRefusalX11 : public test::PopoverTest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "another person's link needs root to make";
        ASSERT_TRUE(config.isValid());
        // The autostart folder is another person's link.
        ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/theirs")));
        ASSERT_TRUE(QFile::link(config.path() + QStringLiteral("/theirs"), autostart()));
        ASSERT_EQ(::lchown(QFile::encodeName(autostart()).constData(), test::otherPerson, test::otherPerson), 0);
        rig.login = std::make_shared<AutostartLoginItem>(); // follows XDG_CONFIG_HOME, as the program's own
        PopoverTest::SetUp();
    }

    QString autostart() const { return config.path() + QStringLiteral("/autostart"); }

    QTemporaryDir config;
    test::ScopedEnvironment configHome { "XDG_CONFIG_HOME", config.path().toStdString() };
};

// Whether a row of a grabbed text carries ink: a pixel far from the row's median (the card behind).
bool rowHasInk(const QImage& image, int y)
{
    std::vector<int> grey;
    for (int x = 0; x < image.width(); ++x)
        grey.push_back(qGray(image.pixel(x, y)));
    std::vector<int> sorted = grey;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int median = sorted[sorted.size() / 2];
    return std::any_of(grey.begin(), grey.end(), [median](int g) { return std::abs(g - median) > 60; });
}

TEST_F(LoginItemRefusalX11, TheSettingsPageSaysTheWholeRefusalWrappedInsideThePopup)
{
    auto content = makeContent(nullptr, MenuBarPage::settings);
    auto* settings = content->findChild<SettingsPageView*>();
    ASSERT_TRUE(settings);
    StatusPopover popover(content.release());
    popover.presentAt(QPoint(0, 0));
    ASSERT_TRUE(test::pollUntil([&] { return popover.windowHandle() && popover.windowHandle()->isExposed(); }));
    QScrollArea* scroll = nullptr;
    for (QWidget* up = settings; up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_TRUE(scroll);
    const auto scrollTo = [&](QWidget* widget) {
        scroll->verticalScrollBar()->setValue(widget->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
        QCoreApplication::processEvents();
    };

    // Before any click: the entry cannot be read, and the switch says so from the start.
    auto* said = qobject_cast<ZeriText*>(settings->rowWidget(SettingsRow::launchAtLoginError));
    ASSERT_TRUE(said);
    ASSERT_TRUE(test::pollUntil([&] { return said->isVisible(); })) << "nothing said at start";
    EXPECT_TRUE(said->text().startsWith(QStringLiteral("Launch at login cannot be checked: The login item %1/com.kestrune.tavirel.desktop "
                                                       "cannot be read: ")
                                            .arg(autostart())))
        << said->text().toStdString();
    EXPECT_TRUE(said->text().endsWith(QStringLiteral("\nthen turn the switch on if Tavirel is to start at login."))) << said->text().toStdString();

    // The switch clicked on the screen.
    QWidget* switchRow = settings->rowWidget(SettingsRow::launchAtLoginSwitch);
    auto* toggle = switchRow->findChild<ZeriSwitch*>();
    ASSERT_TRUE(toggle);
    scrollTo(switchRow);
    const QPoint at = toggle->mapToGlobal(toggle->rect().center());
    ASSERT_TRUE(test::xdotool({ "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" }));
    ASSERT_TRUE(test::pollUntil([&] {
        return model().launchAtLoginError() && model().launchAtLoginError()->startsWith(QStringLiteral("Launch at login could not be updated: "))
            && said->isVisible() && said->text() == *model().launchAtLoginError();
    })) << "no refusal shown";

    EXPECT_EQ(said->text().toStdString(), model().launchAtLoginError()->toStdString()) << "the whole sentence";
    EXPECT_TRUE(said->text().endsWith(QStringLiteral("its folder %1 is a link that belongs to user ID 60002, not to you. To mend it, "
                                                     "remove that link and make a folder of your own in its place:\nrm %1 && mkdir %1\n"
                                                     "then turn the switch on again.")
                                          .arg(autostart())))
        << said->text().toStdString();
    EXPECT_FALSE(toggle->isOn()) << "the switch shows what holds, as the words ask it to be turned on again";
    EXPECT_FALSE(model().launchAtLogin());
    EXPECT_TRUE(said->text().startsWith(QStringLiteral("Launch at login could not be updated: ")));

    // Wrapped onto several lines with room for every one, once the page has laid itself out again,
    // inside the popup and its scrolling view.
    test::pollUntil([&] { return said->height() >= said->heightForWidth(said->width()); });
    scrollTo(said);
    const int lineSpacing = said->fontMetrics().lineSpacing();
    EXPECT_GE(said->heightForWidth(said->width()) / lineSpacing, 3);
    EXPECT_GE(said->height(), said->heightForWidth(said->width())) << "a line has no room";
    const QRect onScreen(said->mapToGlobal(QPoint(0, 0)), said->size());
    EXPECT_TRUE(QRect(popover.mapToGlobal(QPoint(0, 0)), popover.size()).contains(onScreen)) << "outside the popup";
    EXPECT_TRUE(QRect(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size()).contains(onScreen))
        << "outside the cards' view";
    // As the screen shows it: ink in the first and the last line, no line cut at the top or the bottom.
    const QImage shown = test::grabWhenStill([&] { return test::grabScreen(onScreen); });
    const int line = lineSpacing * shown.height() / said->height();
    EXPECT_FALSE(rowHasInk(shown, 0)) << "a line is cut at the top";
    EXPECT_FALSE(rowHasInk(shown, shown.height() - 1)) << "a line is cut at the bottom";
    bool first = false, last = false;
    for (int y = 0; y < line; ++y)
        first = first || rowHasInk(shown, y);
    for (int y = shown.height() - line; y < shown.height(); ++y)
        last = last || rowHasInk(shown, y);
    EXPECT_TRUE(first) << "no first line";
    EXPECT_TRUE(last) << "no last line";
}

} // namespace
