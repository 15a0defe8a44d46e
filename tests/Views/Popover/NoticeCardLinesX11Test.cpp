// The settings notices on a real X screen, in a popup whose cards do not all fit: every line of each
// notice shows whole, the kept file's name among them, at scale 1 and (in a second run) at scale 2.

#include "PopoverTestRig.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/StatusPopover.h"
#include "support/GrabWhenStill.h"
#include "support/PollUntil.h"
#include "support/ScaleTwoSuite.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <vector>

using namespace tavirel;

namespace {

constexpr const char* noticeScaleTwoVariable = "TAVIREL_NOTICE_LINES_SCALE_TWO_RUN";

// The rows of `image` that carry ink: a pixel far from its row's median brightness.
std::vector<bool> inkRows(const QImage& image)
{
    std::vector<bool> rows(static_cast<size_t>(image.height()), false);
    for (int y = 0; y < image.height(); ++y) {
        std::vector<int> grey;
        for (int x = 0; x < image.width(); ++x)
            grey.push_back(qGray(image.pixel(x, y)));
        std::vector<int> sorted = grey;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const int median = sorted[sorted.size() / 2];
        rows[static_cast<size_t>(y)] = std::any_of(grey.begin(), grey.end(), [median](int g) { return std::abs(g - median) > 70; });
    }
    return rows;
}

class NoticeCardLinesX11 : public test::PopoverTest { };

TEST_F(NoticeCardLinesX11, EveryLineOfEachSettingsNoticeShows)
{
    setCompositor(true);
    const QString folder = QStringLiteral("/home/someone/.config/tavirel/");
    rig.defaults.kept = Defaults::KeptAside { folder + "com.kestrune.tavirel.json",
        folder + "com.kestrune.tavirel.json.corrupt-20261215T071927Z", "not valid JSON: illegal value", "file", { } };
    // Every card at once: the level card, both notices and the permission requests do not fit.
    rig.privacy->accessibilityTrusted = false;
    rig.privacy->inputMonitoringTrusted = false;
    model().setControlTarget(ControlTarget::volume);
    auto content = makeContent();
    MenuBarMainPage* page = content->mainPage();
    rig.defaults.failure = Defaults::WriteProblem { folder + "com.kestrune.tavirel.json", "No space left on device" };
    model().setShowOverlay(!model().showOverlay());
    StatusPopover popover(content.release());
    popover.presentAt(QPoint(0, 0));
    ASSERT_TRUE(test::pollUntil([&] { return popover.windowHandle() && popover.windowHandle()->isExposed(); }));
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);

    for (ZeriText* text : { page->keptAsideText(), page->storageText() }) {
        SCOPED_TRACE(text->text().toStdString());
        ASSERT_TRUE(text->isVisible());
        // Scrolled to the top of the cards' view: at scale 2 the screen is only 450 points high.
        scroll->verticalScrollBar()->setValue(text->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
        QCoreApplication::processEvents();
        const QRect textOnScreen(text->mapToGlobal(QPoint(0, 0)), text->size());
        ASSERT_TRUE(popover.screen()->geometry().contains(textOnScreen)) << "off the screen";
        ASSERT_TRUE(QRect(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size()).contains(textOnScreen))
            << "out of the cards' view";
        const int lineSpacing = text->fontMetrics().lineSpacing();
        const int lines = (text->heightForWidth(text->width()) + lineSpacing / 2) / lineSpacing;
        ASSERT_GE(lines, 2);
        // Asked for in the screen's points, grabbed in its pixels.
        const QImage shown = test::grabWhenStill([&] { return test::grabScreen(textOnScreen); });
        const double ratio = double(shown.height()) / text->height();
        const std::vector<bool> rows = inkRows(shown);
        // Room for every line, and on screen no line cut at either edge while the first and the last
        // line both show.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << lines << " lines of " << lineSpacing;
        EXPECT_FALSE(rows.front()) << "a line is cut at the top";
        EXPECT_FALSE(rows.back()) << "a line is cut at the bottom";
        const auto line = static_cast<std::ptrdiff_t>(lineSpacing * ratio);
        EXPECT_TRUE(std::any_of(rows.begin(), rows.begin() + line, [](bool ink) { return ink; })) << "no first line";
        EXPECT_TRUE(std::any_of(rows.end() - line, rows.end(), [](bool ink) { return ink; })) << "no last line";
    }
}

TEST(NoticeCardLinesAtScaleTwo, EveryLineOfEachSettingsNoticeShows)
{
    test::expectSuitePassesAtScaleTwo(noticeScaleTwoVariable, "NoticeCardLinesX11");
}

} // namespace
