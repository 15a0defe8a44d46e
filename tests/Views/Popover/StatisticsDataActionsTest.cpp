/*
 * Exercises StatisticsDataActions through a fixture whose four operations take the place of the
 * save dialog, the record encoder, the clipboard and the reset, counting dialog and reset calls so
 * each test can check what an action asked for. The export tests read the written file back and
 * list the folder, hidden files included, so a truncated file or a stray file left beside the
 * export is caught. The reset tests drive requestStatsReset and answerStatsReset with each of
 * StatsResetAlert's three answers. Separate tests check the alert's captions, that Escape answers
 * cancel and that Return chooses nothing.
 */
#include "Views/Popover/StatisticsDataActions.h"
#include "Views/Popover/StatsResetAlert.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>

#include "support/FullFileSystem.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>


using namespace tavirel;

namespace {

// Returns a marker instead of empty bytes when the file cannot be opened, so a missing file never
// compares equal to an empty expected record.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE in this void helper returns only from the helper on failure; the calling test goes
// on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A statistics store stand-in that counts what the actions ask of it.
struct Fixture {
    // Empty means the person cancelled the save dialog; each dialog call returns this value and
    // adds one to dialogs.
    std::optional<QString> chosenPath;
    QByteArray record = "{\n    \"days\": []\n}";
    // When set, the encoder fills the error text and returns no record, which the export reports
    // after "Export failed: ".
    bool encodingFails = false;
    bool clipboardTakesImage = true;
    int resets = 0;
    // What the reset operation reports; false makes the action say the statistics were cleared
    // only for now.
    bool resetReachesTheDisk = true;
    int dialogs = 0;

    // Each lambda captures this, so the Fixture must outlive every StatisticsDataActions built
    // from these operations.
    StatisticsDataActions::Operations operations()
    {
        return {
            [this](QWidget*) {
                ++dialogs;
                return chosenPath;
            },
            [this](QString* error) -> std::optional<QByteArray> {
                if (!encodingFails)
                    return record;
                *error = "The data couldn't be written because it isn't in the correct format.";
                return std::nullopt;
            },
            [this] { return clipboardTakesImage; },
            [this] { ++resets; return resetReachesTheDisk; },
        };
    }
};

TEST(StatisticsDataActions, ExportWritesTheRecordAndReplacesAnOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(StatisticsDataActions::proposedFileName());
    writeFile(path, QByteArray(4096, 'x')); // longer than the record: a replacement leaves no tail

    Fixture store;
    StatisticsDataActions actions(store.operations());
    store.chosenPath = path;
    actions.exportStatistics();
    EXPECT_EQ(readFile(path), store.record);
    EXPECT_EQ(actions.dataStatus(), "Statistics exported.");

    // A cancelled dialog writes nothing and keeps the last status.
    store.record = "{}";
    // A reset path makes the dialog operation answer nothing, as a cancelled dialog does.
    store.chosenPath.reset();
    actions.exportStatistics();
    EXPECT_EQ(actions.dataStatus(), "Statistics exported.");
    // The record was just changed to "{}", so the file would hold "{}" had the cancelled export
    // written anyway.
    EXPECT_NE(readFile(path), "{}");

    // A record that cannot be encoded writes nothing either.
    store.chosenPath = path;
    store.encodingFails = true;
    actions.exportStatistics();
    EXPECT_EQ(actions.dataStatus(),
        "Export failed: The data couldn't be written because it isn't in the correct format.");
    EXPECT_NE(readFile(path), "{}");
    // Listing hidden files too shows that neither failure left a temporary file beside the export:
    // only the one export file exists.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { StatisticsDataActions::proposedFileName() });
}

// Runs `write` as an unprivileged user when the test runs as root, who could write anywhere.
QString runUnprivileged(const std::function<QString()>& write)
{
    // A user other than root is already refused by the folder's permissions, so write runs in this
    // process.
    if (geteuid() != 0)
        return write();
    // Without a nobody account the returned text is no status, so the caller's "Export failed: "
    // check fails rather than passing as root.
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return "no unprivileged user";
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = fork();
    // The child writes its answer into the pipe; the parent reads until the child's end closes.
    if (child == 0) {
        close(pipeEnds[0]);
        QByteArray answer = "could not drop privileges";
        // setgid must come first: once setuid drops root, the process may no longer change its
        // group.
        if (setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0)
            answer = write().toUtf8();
        [[maybe_unused]] const auto written = ::write(pipeEnds[1], answer.constData(), size_t(answer.size()));
        // _exit ends the child without running atexit handlers or gtest's teardown, which belong
        // to the parent.
        _exit(0);
    }
    // The parent closes its own write end, or read would never see end of file after the child
    // exits.
    close(pipeEnds[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(pipeEnds[0]);
    // Reaps the child so it does not linger as a zombie.
    waitpid(child, nullptr, 0);
    return QString::fromUtf8(answer);
}

TEST(StatisticsDataActions, ExportIntoAnUnwritableFolderFailsAndLeavesTheOldFile)
{
    QTemporaryDir temp;
    const QString folder = temp.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/" + StatisticsDataActions::proposedFileName();
    writeFile(path, "old export");
    // Others may read and enter the temporary folder but not write to it, so nobody can reach the
    // locked folder inside.
    QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Without write permission on the folder, nobody cannot create a new file in it, though it may
    // still enter it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // The file itself may be written: only the folder refuses, so a replacement cannot be put beside it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);

    const QString status = runUnprivileged([&path] {
        Fixture store;
        store.chosenPath = path;
        StatisticsDataActions actions(store.operations());
        actions.exportStatistics();
        return actions.dataStatus().value_or("<none>");
    });
    EXPECT_TRUE(status.startsWith("Export failed: ")) << status.toStdString();
    // Something follows the prefix: the status carries a reason.
    EXPECT_GT(status.size(), QString("Export failed: ").size());
    EXPECT_EQ(readFile(path), "old export");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { StatisticsDataActions::proposedFileName() });
    // Gives the owner write permission back so QTemporaryDir can remove the folder and its file
    // when it goes out of scope.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(StatisticsDataActions, ExportIntoAFolderThatIsGoneFails)
{
    QTemporaryDir temp;
    Fixture store;
    // The gone subfolder is never created, so the chosen path's folder does not exist.
    store.chosenPath = temp.filePath("gone/" + StatisticsDataActions::proposedFileName());
    StatisticsDataActions actions(store.operations());
    actions.exportStatistics();
    ASSERT_TRUE(actions.dataStatus());
    EXPECT_TRUE(actions.dataStatus()->startsWith("Export failed: ")) << actions.dataStatus()->toStdString();
}

// The person is told to export before deleting, so "exported" must mean the whole file is on the disk:
// on a full disk the export says why and leaves neither an empty nor a partial file, nor anything of its
// own beside it, and an older export stays whole. With room again, the same export is complete.
TEST(StatisticsDataActions, ExportToAFullDiskSaysWhyAndLeavesNoFile)
{
    tavirel::test::FullFileSystem disk;
    // Skips with the reason where no small file system could be mounted.
    if (!disk.isMounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString older = disk.path() + "/older.json";
    writeFile(older, "older export");
    disk.fill();
    // Taken after filling, so the snapshot includes whatever fill() added; each failed export must
    // leave exactly this listing.
    const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);

    Fixture store;
    store.record = QByteArray(6000, ' ') + "{}"; // more than a page, as ninety days are
    StatisticsDataActions actions(store.operations());
    // Tried first as a new file, then as a replacement of the older export; after the loop
    // chosenPath still names older.
    for (const QString& path : { disk.path() + "/" + StatisticsDataActions::proposedFileName(), older }) {
        SCOPED_TRACE(path.toStdString());
        store.chosenPath = path;
        actions.exportStatistics();
        // The status carries the system's own error text for a full device.
        EXPECT_EQ(actions.dataStatus(), "Export failed: No space left on device");
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before);
        EXPECT_EQ(readFile(older), "older export");
    }

    // Removing the file named filler frees the space; the next export reuses the last chosen path,
    // older, and must now replace it with the whole record.
    ASSERT_TRUE(QFile::remove(disk.path() + "/filler"));
    actions.exportStatistics();
    EXPECT_EQ(actions.dataStatus(), "Statistics exported.");
    EXPECT_EQ(readFile(older), store.record);
}

TEST(StatisticsDataActions, ShareImageStatus)
{
    Fixture store;
    StatisticsDataActions actions(store.operations());
    // No action has run yet, so there is no status line at all.
    EXPECT_EQ(actions.dataStatus(), std::nullopt);
    actions.copyStatsImage();
    EXPECT_EQ(actions.dataStatus(), "Share image copied to the clipboard.");
    store.clipboardTakesImage = false;
    actions.copyStatsImage();
    EXPECT_EQ(actions.dataStatus(), "Couldn\u2019t create the share image.");
}

TEST(StatisticsDataActions, TheDeleteConfirmationsThreeAnswers)
{
    QTemporaryDir folder;
    Fixture store;
    store.chosenPath = folder.filePath("backup.json");
    StatisticsDataActions actions(store.operations());
    // Sets a known status so the cancelled confirmation below can be seen to leave it untouched.
    actions.copyStatsImage();

    // Cancel changes nothing, not even the status line.
    actions.requestStatsReset();
    EXPECT_TRUE(actions.confirmingStatsReset());
    actions.answerStatsReset(StatsResetAnswer::cancel);
    EXPECT_FALSE(actions.confirmingStatsReset());
    // Cancel neither opens the save dialog nor resets.
    EXPECT_EQ(store.dialogs, 0);
    EXPECT_EQ(store.resets, 0);
    EXPECT_EQ(actions.dataStatus(), "Share image copied to the clipboard.");

    // Export First only exports: the statistics remain.
    actions.requestStatsReset();
    actions.answerStatsReset(StatsResetAnswer::exportFirst);
    EXPECT_FALSE(actions.confirmingStatsReset());
    // Export First goes through the same dialog operation as exportStatistics and writes to
    // chosenPath.
    EXPECT_EQ(store.dialogs, 1);
    EXPECT_EQ(store.resets, 0);
    EXPECT_EQ(readFile(*store.chosenPath), store.record);
    EXPECT_EQ(actions.dataStatus(), "Statistics exported.");

    actions.requestStatsReset();
    actions.answerStatsReset(StatsResetAnswer::deleteStatistics);
    EXPECT_FALSE(actions.confirmingStatsReset());
    EXPECT_EQ(store.resets, 1);
    EXPECT_EQ(actions.dataStatus(), "Statistics deleted.");

    // A removal the disk did not take is not said done.
    store.resetReachesTheDisk = false;
    // Answered without a new requestStatsReset: the answer alone runs the reset, which is counted
    // a second time.
    actions.answerStatsReset(StatsResetAnswer::deleteStatistics);
    EXPECT_EQ(store.resets, 2);
    EXPECT_EQ(actions.dataStatus(),
        "Statistics cleared for now, but the settings file still holds them: it could not be written.");
}

// A host that gives an action no operation gets a status line, not a call through an empty function.
TEST(StatisticsDataActions, MissingOperationIsReportedNotCalled)
{
    // The two answers that reach an operation are tried alongside the two direct actions.
    const std::function<void(StatisticsDataActions&)> actionsToTry[] = {
        [](StatisticsDataActions& a) { a.exportStatistics(); },
        [](StatisticsDataActions& a) { a.copyStatsImage(); },
        [](StatisticsDataActions& a) { a.answerStatsReset(StatsResetAnswer::deleteStatistics); },
        [](StatisticsDataActions& a) { a.answerStatsReset(StatsResetAnswer::exportFirst); },
    };
    for (const auto& act : actionsToTry) {
        // A fresh instance per action, so a status left by the previous try cannot make this one
        // pass.
        StatisticsDataActions actions(StatisticsDataActions::Operations {});
        act(actions);
        EXPECT_EQ(actions.dataStatus(), "This action isn\u2019t available here.");
    }
    // Half an export (a path but no record) is as unavailable as none.
    Fixture store;
    store.chosenPath = "/nonexistent/never-written.json";
    StatisticsDataActions::Operations partial = store.operations();
    // Only the record operation is removed; the dialog operation remains, yet the dialogs count
    // below shows it is never called.
    partial.exportData = nullptr;
    StatisticsDataActions actions(partial);
    actions.exportStatistics();
    EXPECT_EQ(store.dialogs, 0);
    EXPECT_EQ(actions.dataStatus(), "This action isn\u2019t available here.");
}

TEST(StatisticsDataActions, SaveDialogProposesTheFileAndConfirmsOverwriting)
{
    const auto dialog = StatisticsDataActions::makeExportDialog(nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList { "JSON (*.json)" });
    EXPECT_EQ(dialog->defaultSuffix(), "json");
    // Overwrite confirmation stays on because the option that would turn it off is unset.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_TRUE(dialog->selectedFiles().first().endsWith("/TavirelUsageStats-v1.json"));
    // In the home folder, not the program's working folder; afterwards in the folder last exported to.
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(QDir::homePath()).absolutePath());
    const QTemporaryDir chosen;
    // Only the folder of the given path is kept; mine.json itself need not exist.
    StatisticsDataActions::rememberExportFolderOf(chosen.filePath(QStringLiteral("mine.json")));
    EXPECT_EQ(StatisticsDataActions::makeExportDialog(nullptr)->directory().absolutePath(), QDir(chosen.path()).absolutePath());
}

TEST(StatsResetAlert, ButtonsInOrderAndEachAnswer)
{
    struct Case {
        int button; // -1: Escape
        StatsResetAnswer expected;
    };
    for (const Case c : { Case { 0, StatsResetAnswer::cancel }, Case { 1, StatsResetAnswer::exportFirst },
             Case { 2, StatsResetAnswer::deleteStatistics }, Case { -1, StatsResetAnswer::cancel } }) {
        // A fresh alert per case, so one case's hidden alert or answer cannot carry into the next.
        StatsResetAlert alert;
        EXPECT_EQ(alert.titleLabel()->text(), "Permanently delete all statistics?");
        EXPECT_EQ(alert.messageLabel()->text(),
            "This action is irreversible. Every locally stored usage counter will be deleted.");
        QStringList captions;
        for (QAbstractButton* button : alert.buttons())
            captions << button->text();
        // The order matters: each case's button index picks from this list, so 0 is Cancel and 2
        // deletes.
        EXPECT_EQ(captions, (QStringList { "Cancel", "Export First\u2026", "Delete Statistics" }));

        std::vector<StatsResetAnswer> answers;
        QObject::connect(&alert, &StatsResetAlert::answered, [&answers](StatsResetAnswer a) { answers.push_back(a); });
        alert.open();
        if (c.button >= 0) {
            alert.buttons()[c.button]->click();
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&alert, &escape);
        }
        // Exactly one answer per button or key, after which the alert is hidden.
        EXPECT_EQ(answers, std::vector<StatsResetAnswer> { c.expected });
        EXPECT_FALSE(alert.isVisible());
    }
}

// Return must never delete: no button is the default.
TEST(StatsResetAlert, ReturnDoesNotDelete)
{
    StatsResetAlert alert;
    std::vector<StatsResetAnswer> answers;
    QObject::connect(&alert, &StatsResetAlert::answered, [&answers](StatsResetAnswer a) { answers.push_back(a); });
    alert.open();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&alert, &enter);
    // Return gives no answer and the alert stays open, so no button acts as the default.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(alert.isVisible());
}

} // namespace
