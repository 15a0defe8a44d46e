// The UI lab as a script meets it: the real program, started with the lab's switches, off screen, in
// a home of its own.

#include "support/UILabProcess.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace tavirel::test;

namespace {

using Variables = std::vector<std::pair<QString, QString>>;

QString describe(const UILabProcess::Result& result)
{
    return QStringLiteral("status %1\nout: %2\nerr: %3").arg(result.status).arg(result.out, result.err);
}

} // namespace

// One snapshot line and one PNG of the surface's size; an onboarding step wins over the HUD preview.
TEST(UILabProcess, SnapshotOfEverySurface)
{
    const struct {
        const char* name;
        Variables variables;
        QSize size;
    } rows[] = {
        { "popover", { }, { 460, 716 } },
        { "settings", { { "TAVIREL_UI_LAB_PAGE", "settings" }, { "TAVIREL_UI_LAB_LIQUID_GLASS", "solid" } }, { 460, 716 } },
        { "mockup", { { "TAVIREL_UI_RENDERER", "appkit" } }, { 460, 716 } },
        { "hud", { { "TAVIREL_UI_LAB_HUD_PREVIEW", "1" }, { "TAVIREL_UI_LAB_HUD_BACKGROUND", "light" } }, { 460, 460 } },
        { "tour", { { "TAVIREL_UI_LAB_ONBOARDING_STEP", "3" }, { "TAVIREL_UI_LAB_HUD_PREVIEW", "1" } }, { 1180, 820 } },
        { "tour-windowed", { { "TAVIREL_UI_LAB_ONBOARDING_STEP", "4" }, { "TAVIREL_UI_LAB_ONBOARDING_WINDOWED", "1" } }, { 1040, 780 } },
        { "tour-full", { { "TAVIREL_UI_LAB_ONBOARDING_STEP", "1" }, { "TAVIREL_UI_LAB_ONBOARDING_FULLSCREEN_PREVIEW", "1" } },
            { 1728, 1117 } },
    };
    const UILabProcess lab;
    for (const auto& row : rows) {
        const QString png = lab.output(QString::fromLatin1(row.name) + QStringLiteral(".png"));
        Variables variables = row.variables;
        variables.emplace_back(QStringLiteral("TAVIREL_UI_LAB_SNAPSHOT"), png);
        const auto result = lab.run(variables);
        EXPECT_EQ(result.status, 0) << row.name << "\n" << describe(result).toStdString();
        EXPECT_EQ(result.out, QStringLiteral("UI Lab snapshot: ") + png + QLatin1Char('\n')) << row.name;
        EXPECT_EQ(QImage(png).size(), row.size) << row.name;
    }
}

// The mock-up's panel: transparent above its body outside the notch, opaque and dark at the notch.
TEST(UILabProcess, MockupSnapshotKeepsItsNotch)
{
    const UILabProcess lab;
    const QString png = lab.output(QStringLiteral("mockup.png"));
    const auto result = lab.run({ { "TAVIREL_UI_RENDERER", "appkit" }, { "TAVIREL_UI_LAB_SNAPSHOT", png } });
    ASSERT_EQ(result.status, 0) << describe(result).toStdString();
    const QImage image(png);
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    const QColor notch = image.pixelColor(230, 5);
    EXPECT_GT(notch.alpha(), 240);
    EXPECT_LT(notch.lightness(), 40);
}

// A failed snapshot says why on standard error, ends with status 1 and writes nothing.
TEST(UILabProcess, SnapshotFailuresEndWithStatusOne)
{
    const UILabProcess lab;
    const auto missing = lab.run({ { "TAVIREL_UI_LAB_SNAPSHOT", lab.output(QStringLiteral("no/such/folder.png")) } });
    EXPECT_EQ(missing.status, 1) << describe(missing).toStdString();
    EXPECT_TRUE(missing.err.contains(QStringLiteral("\nUI Lab: ")) || missing.err.startsWith(QStringLiteral("UI Lab: ")));
    EXPECT_EQ(missing.out, QString());

    const auto empty = lab.run({ { "TAVIREL_UI_LAB_SNAPSHOT", "" } });
    EXPECT_EQ(empty.status, 1) << describe(empty).toStdString();
    EXPECT_TRUE(empty.errHasLine(QStringLiteral("UI Lab: snapshot path is empty")));

    EXPECT_EQ(lab.files(QStringLiteral("out")), QStringList());
}

// The smoke test passes on the mock-up and fails with status 1 on every other surface; with a
// snapshot path it still only runs the smoke test.
TEST(UILabProcess, SmokeTestOnlyPassesOnTheMockup)
{
    const UILabProcess lab;
    const QString png = lab.output(QStringLiteral("never.png"));
    const auto passed = lab.run({ { "TAVIREL_UI_LAB_SMOKE", "1" }, { "TAVIREL_UI_RENDERER", "appkit" },
        { "TAVIREL_UI_LAB_SNAPSHOT", png }, { "TAVIREL_UI_LAB_TARGET_PLAYBACK", "brightness" } });
    EXPECT_EQ(passed.status, 0) << describe(passed).toStdString();
    EXPECT_EQ(passed.out, QStringLiteral("UI Lab smoke test passed\n"));
    EXPECT_FALSE(QFile::exists(png));

    const Variables elsewhere[] = {
        { },
        { { "TAVIREL_UI_LAB_HUD_PREVIEW", "1" }, { "TAVIREL_UI_RENDERER", "appkit" } },
        { { "TAVIREL_UI_LAB_ONBOARDING_STEP", "2" }, { "TAVIREL_UI_RENDERER", "appkit" } },
    };
    for (Variables variables : elsewhere) {
        variables.emplace_back(QStringLiteral("TAVIREL_UI_LAB_SMOKE"), QStringLiteral("1"));
        const auto failed = lab.run(variables);
        EXPECT_EQ(failed.status, 1) << describe(failed).toStdString();
        EXPECT_TRUE(failed.errHasLine(QStringLiteral("UI Lab smoke test failed")));
        EXPECT_EQ(failed.out, QString());
    }
}

// The lab is a private copy: the user's settings file and login item stay as they were, nothing new
// appears in the home, and the lab's own settings folder is gone when it ends.
TEST(UILabProcess, LeavesTheUsersFilesAlone)
{
    const UILabProcess lab;
    const QByteArray settings = "{\"isEnabled\": true, \"liquidGlassEnabled\": true, \"sensitivity\": \"medium\"}\n";
    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Tavirel\nExec=/usr/bin/tavirel\n";
    const struct {
        QString file;
        QByteArray content;
    } files[] = {
        { lab.path(QStringLiteral("config/tavirel/com.kestrune.tavirel.json")), settings },
        { lab.path(QStringLiteral("config/autostart/com.kestrune.tavirel.desktop")), entry },
    };
    for (const auto& file : files) {
        QDir().mkpath(QFileInfo(file.file).path());
        QFile out(file.file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.content);
    }
    const QStringList before = lab.files(QStringLiteral("config")) + lab.files(QStringLiteral("home"));

    // The smoke test turns the lab model off and moves its volume; the popover run may store a channel
    // or a glass choice in the lab's own suite.
    const auto smoke = lab.run({ { "TAVIREL_UI_LAB_SMOKE", "1" }, { "TAVIREL_UI_RENDERER", "appkit" } });
    ASSERT_EQ(smoke.status, 0) << describe(smoke).toStdString();
    const auto popover = lab.run({ { "TAVIREL_UI_LAB_PAGE", "settings" }, { "TAVIREL_UI_LAB_UPDATE_STATE", "failed" },
        { "TAVIREL_UI_LAB_SNAPSHOT", lab.output(QStringLiteral("settings.png")) } });
    ASSERT_EQ(popover.status, 0) << describe(popover).toStdString();

    for (const auto& file : files) {
        QFile in(file.file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), file.content) << file.file.toStdString();
    }
    EXPECT_EQ(lab.files(QStringLiteral("config")) + lab.files(QStringLiteral("home")), before);
    EXPECT_TRUE(QDir(lab.path(QStringLiteral("tmp"))).isEmpty()) << "the lab's settings folder is removed";
}
