#include "Views/Popover/SettingsPageView.h"

#include "../Kit/KitTestSupport.h"
#include "Platform/Clipboard/MemoryClipboard.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Update/FakeUpdateEngine.h"
#include "Services/AppearancePreferences.h"
#include "Services/UpdaterService.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriSwitchRow.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Popover/StatisticsDataActions.h"
#include "Views/Popover/StatsResetAlert.h"
#include "Platform/Session/AutostartLoginItem.h"
#include "support/ModelRig.h"
#include "support/QtWarningFailure.h"
#include "support/ScopedEnvironment.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tavirel;
using tavirel::test::KitTest;
using R = SettingsRow;

namespace {

class SettingsPageViewTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        rig.make();
        UpdaterService::Environment environment;
        environment.feedAddresses = UpdateFeedAddresses { "https://feeds.example/stable.json", "https://feeds.example/beta.json" };
        environment.makeEngine = [this](UpdateEngineDelegate& delegate) {
            auto made = std::make_unique<FakeUpdateEngine>(delegate);
            engine = made.get();
            return made;
        };
        updater = std::make_unique<UpdaterService>(true, rig.defaults, std::move(environment));
        operations = StatisticsDataActions::operationsFor(rig.model->statsStore(), clipboard);
        operations.chooseExportPath = [this](QWidget*) { return exportPath; };
        actions = std::make_unique<StatisticsDataActions>(operations);
        page = std::make_unique<SettingsPageView>(*rig.model, appearance, *updater, *actions, [this] { ++replays; });
        page->resize(428, 1200);
        page->show();
    }

    // The rows a card shows now, as the decisions list them.
    std::vector<R> decided(SettingsCard card) const
    {
        std::vector<R> ids;
        for (const SettingsRowContent& row : SettingsPageModel::rows(card, page->state()))
            ids.push_back(row.row);
        return ids;
    }

    QString rowText(R row) const
    {
        const auto* text = qobject_cast<ZeriText*>(page->rowWidget(row));
        return text ? text->text() : QStringLiteral("<not a text>");
    }

    template <typename T>
    T* inRow(R row) const
    {
        return page->rowWidget(row)->findChild<T*>();
    }

    void grant(bool granted)
    {
        rig.privacy->accessibilityTrusted = granted;
        rig.privacy->inputMonitoringTrusted = granted;
        rig.model->refreshPermissions();
    }

    test::ModelRig rig;
    AppearancePreferences appearance { rig.defaults };
    FakeUpdateEngine* engine = nullptr;
    std::unique_ptr<UpdaterService> updater;
    MemoryClipboard clipboard;
    std::optional<QString> exportPath;
    StatisticsDataActions::Operations operations;
    std::unique_ptr<StatisticsDataActions> actions;
    int replays = 0;
    std::unique_ptr<SettingsPageView> page;
};

// The widgets show exactly the rows the decisions list, over showOverlay × permissions × channel.
TEST_F(SettingsPageViewTest, ShownRowsFollowTheDecisions)
{
    for (bool showOverlay : { true, false }) {
        for (bool permissions : { false, true }) {
            for (UpdateChannel channel : { UpdateChannel::stable, UpdateChannel::beta }) {
                SCOPED_TRACE(testing::Message() << showOverlay << permissions << int(channel));
                rig.model->setShowOverlay(showOverlay);
                grant(permissions);
                updater->setChannel(channel);
                for (const SettingsCardLook& look : SettingsPageModel::cards())
                    EXPECT_EQ(page->visibleRows(look.card), decided(look.card));
                EXPECT_EQ(page->state().permissionsSatisfied, permissions);
                EXPECT_EQ(rowText(R::channelHelp), SettingsPageModel::channelHelp(channel));
                EXPECT_EQ(rowText(R::overlayHelp), SettingsPageModel::overlayHelp(showOverlay));
            }
        }
    }
}

// While every permission is held, the row's check mark is what a screen reader reads there: an image
// named "Granted", not a nameless filler.
TEST_F(SettingsPageViewTest, TheGrantedMarkReadsAsAnImageNamedGranted)
{
    grant(true);
    ASSERT_TRUE(page->state().permissionsSatisfied);
    auto* mark = inRow<ZeriLabel>(R::permissionsGranted);
    ASSERT_NE(mark, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(mark);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Graphic);
    EXPECT_EQ(a->text(QAccessible::Name), "Granted");
}

TEST_F(SettingsPageViewTest, ControlsWriteIntoTheirOwners)
{
    // The overlay switch adds and removes the position row.
    inRow<ZeriSwitch>(R::showOverlaySwitch)->click();
    EXPECT_FALSE(rig.model->showOverlay());
    EXPECT_TRUE(page->rowWidget(R::screenPositionPicker)->isHidden());
    inRow<ZeriSwitch>(R::showOverlaySwitch)->click();
    EXPECT_TRUE(rig.model->showOverlay());
    EXPECT_FALSE(page->rowWidget(R::screenPositionPicker)->isHidden());

    // Seven positions in order; the shown one is the model's; a pick is stored at once.
    QComboBox* positions = inRow<QComboBox>(R::screenPositionPicker);
    QStringList titles;
    for (int i = 0; i < positions->count(); ++i)
        titles << positions->itemText(i);
    EXPECT_EQ(titles, (QStringList { "Bottom Center", "Center", "Top Center", "Top Left", "Top Right", "Bottom Left",
                          "Bottom Right" }));
    EXPECT_EQ(positions->currentText(), "Bottom Center");
    positions->activated(4);
    EXPECT_EQ(rig.model->overlayPosition(), OverlayPosition::topTrailing);
    EXPECT_EQ(rig.defaults.stringValue("overlayPosition"), "topTrailing");
    rig.model->setOverlayPosition(OverlayPosition::center);
    EXPECT_EQ(positions->currentText(), "Center");

    // The channel is stored and its help changes; no check starts.
    const int checks = engine->checkCount;
    auto* channel = inRow<ZeriGlassSegmentedPicker>(R::updateChannelPicker);
    static_cast<QAbstractButton*>(channel->segmentButton(1))->click();
    EXPECT_EQ(updater->channel(), UpdateChannel::beta);
    EXPECT_EQ(rig.defaults.stringValue("updateChannel"), "beta");
    EXPECT_EQ(rowText(R::channelHelp), "Beta receives previews and all stable releases.");
    EXPECT_EQ(engine->checkCount, checks);
    inRow<QAbstractButton>(R::checkForUpdatesButton)->click();
    EXPECT_EQ(engine->checkCount, checks + 1);

    // The glass switch is the shared preference, and its help follows it.
    inRow<ZeriSwitch>(R::liquidGlassSwitch)->click();
    EXPECT_FALSE(appearance.liquidGlassEnabled());
    EXPECT_EQ(rowText(R::appearanceHelp), "Use solid, opaque surfaces throughout Tavirel.");

    inRow<QAbstractButton>(R::replayOnboardingButton)->click();
    EXPECT_EQ(replays, 1);

    // A login item that cannot be written: the switch shows that nothing starts at login, the error shows.
    rig.loginItem->failure = LoginItemError(LoginItemError::Code::notWritten, "/x/tavirel.desktop", "Read-only file system");
    inRow<ZeriSwitch>(R::launchAtLoginSwitch)->click();
    EXPECT_FALSE(inRow<ZeriSwitch>(R::launchAtLoginSwitch)->isOn());
    EXPECT_FALSE(page->rowWidget(R::launchAtLoginError)->isHidden());
    EXPECT_EQ(rowText(R::launchAtLoginError),
        "Launch at login could not be updated: The login item /x/tavirel.desktop could not be written: Read-only file system");

    // Missing permissions offer the help panel.
    grant(false);
    inRow<QAbstractButton>(R::permissionsNeeded)->click();
    EXPECT_EQ(rig.privacy->openedAddresses.size(), 1u);
}

TEST_F(SettingsPageViewTest, CardsAndDiagnostics)
{
    const char* titles[] = { "Appearance", "Overlay", "General", "Data", "Danger Zone" };
    for (const SettingsCardLook& look : SettingsPageModel::cards()) {
        ZeriCard* card = page->card(look.card);
        EXPECT_EQ(card->title(), titles[int(look.card)]);
        EXPECT_EQ(card->accent() == ZeriColor::red(), look.card == SettingsCard::dangerZone);
        EXPECT_EQ(ZeriCardModel::hasAccent(card->accent()), look.card == SettingsCard::dangerZone);
    }
    const QWidget* backend = page->rowWidget(R::inputBackendLine);
    EXPECT_EQ(backend->findChild<ZeriText*>("label")->text(), "Input backend");
    EXPECT_EQ(backend->findChild<ZeriText*>("value")->text(), rig.model->gestureBackendDescription());
    EXPECT_EQ(page->rowWidget(R::lastInputLine)->findChild<ZeriText*>("value")->text(), "No gesture yet");
}

TEST_F(SettingsPageViewTest, ExportWritesTheLiveRecord)
{
    QTemporaryDir folder;
    exportPath = folder.filePath(StatisticsDataActions::proposedFileName());
    UsageStatsStore& store = rig.model->statsStore();
    store.recordAdjustment(ControlTarget::volume, 12, false); // not yet published or saved

    inRow<QAbstractButton>(R::dataButtons)->click();
    QFile file(*exportPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), store.exportData().value());
    EXPECT_TRUE(QString::fromUtf8(store.exportData().value()).contains("12"));
    EXPECT_EQ(rowText(R::dataStatus), "Statistics exported.");
    EXPECT_FALSE(page->rowWidget(R::dataStatus)->isHidden());

    // The share image lands on the clipboard as PNG; a refusing clipboard says so.
    const auto buttons = page->rowWidget(R::dataButtons)->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    EXPECT_EQ(rowText(R::dataStatus), "Share image copied to the clipboard.");
    EXPECT_TRUE(clipboard.data("image/png").has_value());
    clipboard.setRefusesWrites(true);
    buttons[1]->click();
    EXPECT_EQ(rowText(R::dataStatus), "Couldn\u2019t create the share image.");
}

TEST_F(SettingsPageViewTest, DeletingAsksFirstThenEmptiesTheStore)
{
    UsageStatsStore& store = rig.model->statsStore();
    store.recordAdjustment(ControlTarget::volume, 30, false);
    store.saveNow();
    ASSERT_TRUE(rig.defaults.value("usageStats.v1").has_value());
    // Damaged statistics kept aside at an earlier start are statistics too.
    rig.defaults.setData("usageStats.v1.corrupt-20250101T000000Z", "damaged");

    inRow<QAbstractButton>(R::deleteButton)->click();
    ASSERT_NE(page->resetAlert(), nullptr);
    EXPECT_TRUE(actions->confirmingStatsReset());
    // Cancel: nothing happens.
    page->resetAlert()->buttons()[0]->click();
    EXPECT_EQ(page->resetAlert(), nullptr);
    EXPECT_FALSE(actions->confirmingStatsReset());
    EXPECT_FALSE(store.currentStats().days.empty());
    EXPECT_TRUE(page->rowWidget(R::dataStatus)->isHidden());

    inRow<QAbstractButton>(R::deleteButton)->click();
    page->resetAlert()->buttons()[2]->click();
    EXPECT_TRUE(store.currentStats().days.empty());
    EXPECT_FALSE(rig.defaults.value("usageStats.v1").has_value());
    EXPECT_EQ(rig.defaults.keysStartingWith("usageStats.v1"), QStringList());
    // The status shows in the Data card, above the Danger Zone that holds the button.
    EXPECT_EQ(rowText(R::dataStatus), "Statistics deleted.");
    EXPECT_FALSE(page->rowWidget(R::dataStatus)->isHidden());
}

TEST_F(SettingsPageViewTest, Renders)
{
    grant(false);
    page->resize(428, page->sizeHint().height());
    const QImage image = renderOver(page.get(), QColor(40, 40, 44));
    save(image, "settings-page");
    EXPECT_EQ(image.width(), 428);
    EXPECT_GT(image.height(), 900);
    // The Danger Zone's title is drawn in red (the light red that reads on a dark card).
    const QRect title(page->card(SettingsCard::dangerZone)->label()->mapTo(page.get(), QPoint(0, 0)),
        page->card(SettingsCard::dangerZone)->label()->size());
    int reddish = 0;
    for (int x = title.left(); x <= title.right(); ++x)
        for (int y = title.top(); y <= title.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            reddish += c.red() > 150 && c.red() > c.green() + 60 && c.red() > c.blue() + 60;
        }
    EXPECT_GT(reddish, 10);
}

// Statistics on the disk that could not be read, nor kept aside, since the settings folder refused the
// write: the Danger Zone says so until a delete reaches the disk, and only then.
class DamagedStatisticsLeftInPlaceTest : public SettingsPageViewTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath("suite.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"usageStats.v1": {"data": "bm90IGpzb24="}})");
        file.close();
        settings = std::make_unique<FileDefaults>("suite", rig.clock, folder.path());
        settings->setWriteGuard([this](const SettingsPlace&) { return refusal; });
        rig.stats = std::make_shared<UsageStatsStore>(*settings, rig.scheduler, rig.clock);
        SettingsPageViewTest::SetUp();
    }

    void deleteAll()
    {
        inRow<QAbstractButton>(R::deleteButton)->click();
        ASSERT_NE(page->resetAlert(), nullptr);
        page->resetAlert()->buttons()[2]->click();
    }

    // What the store and the settings log on the way, on purpose.
    test::ExpectedQtWarning damage { "Failed to decode usage stats" };
    test::ExpectedQtWarning refused { "another program holds the settings folder" };
    QTemporaryDir folder;
    std::optional<QString> refusal = QStringLiteral("another program holds the settings folder");
    std::unique_ptr<FileDefaults> settings;
};

TEST_F(DamagedStatisticsLeftInPlaceTest, TheDangerZoneSaysSoUntilADeleteReachesTheDisk)
{
    ASSERT_TRUE(rig.model->statsStore().damageLeftInPlace());
    EXPECT_EQ(page->visibleRows(SettingsCard::dangerZone),
        (std::vector<R> { R::dangerHelp, R::damagedStatisticsNote, R::deleteButton }));
    EXPECT_EQ(rowText(R::damagedStatisticsNote).toStdString(),
        "Tavirel could not read its stored statistics, nor keep a copy of them aside: another program holds the "
        "settings folder. They stay in the settings file "
            + folder.filePath("suite.json").toStdString()
            + " as they are, and the statistics counted from now on are not saved, until you delete all statistics.");

    deleteAll();
    EXPECT_EQ(rowText(R::dataStatus),
        "Statistics cleared for now, but the settings file still holds them: it could not be written.");
    EXPECT_FALSE(page->rowWidget(R::damagedStatisticsNote)->isHidden()) << "the file still holds them";

    refusal.reset();
    deleteAll();
    EXPECT_EQ(rowText(R::dataStatus), "Statistics deleted.");
    EXPECT_TRUE(page->rowWidget(R::damagedStatisticsNote)->isHidden());
    EXPECT_FALSE(FileDefaults("suite", rig.clock, folder.path()).holds("usageStats.v1"));
}

// The real autostart entry under a temporary configuration folder that refuses it. Permissions do not
// stop root, so the sure failure is a file standing where the autostart folder would be; a read-only
// folder is tried too wherever it really refuses writes.
class LaunchAtLoginOnDiskTest : public SettingsPageViewTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        rig.login = std::make_shared<AutostartLoginItem>(); // follows XDG_CONFIG_HOME, as the program's own
        SettingsPageViewTest::SetUp();
    }
    void TearDown() override
    {
        QFile::setPermissions(config.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SettingsPageViewTest::TearDown();
    }

    QTemporaryDir config;
    test::ScopedEnvironment configHome { "XDG_CONFIG_HOME", config.path().toStdString() };
};

TEST_F(LaunchAtLoginOnDiskTest, AFailedChangeLeavesTheSwitchShowingTheEntry)
{
    const QString entry = config.filePath(QStringLiteral("autostart/") + QLatin1String(AutostartLoginItem::fileName));
    ZeriSwitch* toggle = inRow<ZeriSwitch>(R::launchAtLoginSwitch);
    const auto clickSwitch = [&] { click(toggle, QPointF(toggle->width() / 2.0, toggle->height() / 2.0)); };
    ASSERT_FALSE(toggle->isOn());

    const struct {
        const char* name;
        std::function<bool()> refuse; // false: this machine does not refuse it
        QString reason;
    } cases[] = {
        { "a file where the autostart folder goes",
            [&] {
                QFile blocker(config.filePath(QStringLiteral("autostart")));
                return blocker.open(QIODevice::WriteOnly);
            },
            QStringLiteral("The autostart folder %1 could not be created: ").arg(config.filePath(QStringLiteral("autostart"))) },
        { "a read-only configuration folder",
            [&] {
                QFile::setPermissions(config.path(), QFile::ReadOwner | QFile::ExeOwner);
                QFile probe(config.filePath(QStringLiteral("probe")));
                if (probe.open(QIODevice::WriteOnly)) {
                    probe.remove();
                    return false;
                }
                return true;
            },
            QStringLiteral("The autostart folder %1 could not be created: Permission denied").arg(config.filePath(QStringLiteral("autostart"))) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(config.path()).removeRecursively();
        QDir().mkpath(config.path());
        if (!c.refuse())
            continue; // root writes there all the same

        clickSwitch();
        EXPECT_FALSE(QFileInfo::exists(entry));
        EXPECT_FALSE(toggle->isOn()) << "nothing starts at login, so the switch says so";
        EXPECT_FALSE(rig.model->launchAtLogin());
        EXPECT_FALSE(rig.defaults.values.boolValue("launchAtLogin").value_or(true)) << "the next start agrees";
        ASSERT_FALSE(page->rowWidget(R::launchAtLoginError)->isHidden());
        EXPECT_TRUE(rowText(R::launchAtLoginError).startsWith(QStringLiteral("Launch at login could not be updated: ") + c.reason))
            << rowText(R::launchAtLoginError).toStdString();

        // Once the folder can take it, the same click works and the error goes.
        QFile::setPermissions(config.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(config.filePath(QStringLiteral("autostart")));
        clickSwitch();
        EXPECT_TRUE(QFileInfo::exists(entry));
        EXPECT_TRUE(toggle->isOn());
        EXPECT_TRUE(page->rowWidget(R::launchAtLoginError)->isHidden());
        clickSwitch();
        EXPECT_FALSE(QFileInfo::exists(entry));
        EXPECT_FALSE(toggle->isOn());
    }
}

// An entry in place before the page opens, written by a start that saved nothing while the settings
// file still says off: the page opens with the switch on and nothing said to have failed, and a click
// turns it off and removes the entry.
class LaunchAtLoginEntryFirstTest : public LaunchAtLoginOnDiskTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        AutostartLoginItem().registerItem();
        rig.defaults.values.setBool(QStringLiteral("launchAtLogin"), false);
        LaunchAtLoginOnDiskTest::SetUp();
    }
};

TEST_F(LaunchAtLoginEntryFirstTest, ThePageOpensOnTheEntryAndAClickRemovesIt)
{
    const QString entry = config.filePath(QStringLiteral("autostart/") + QLatin1String(AutostartLoginItem::fileName));
    ZeriSwitch* toggle = inRow<ZeriSwitch>(R::launchAtLoginSwitch);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(page->rowWidget(R::launchAtLoginError)->isHidden()) << rowText(R::launchAtLoginError).toStdString();
    EXPECT_EQ(rig.defaults.values.boolValue("launchAtLogin"), true) << "the setting follows the entry";

    click(toggle, QPointF(toggle->width() / 2.0, toggle->height() / 2.0));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(page->rowWidget(R::launchAtLoginError)->isHidden());
}

} // namespace
