/*
 * Tests how the program restarts itself. A detached /bin/sh, started with the arguments
 * RelaunchHelper builds, must wait until a given process has ended and then run a program whose
 * path is passed as an argument, never pasted into the shell text. A launcher whose shell cannot
 * start must give a reason that is not empty. An install under versions/<v>/bin must be restarted
 * through a "current" link when that link exists.
 */
#include "Platform/Shell/QtProcessLauncher.h"
#include "Platform/Shell/RelaunchHelper.h"
#include "support/PollUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavirel;
using tavirel::test::pollUntil;

namespace {

// Makes the script executable by its owner only, so that the system runs it through its #! line.
void writeProgram(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The real /bin/sh runs the loop; the path is handed over as an argument, so a path that looks like
// shell text is only ever a path.
TEST(RelaunchHelper, StartsExactlyThePathOnceTheProcessHasEnded)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The folder name holds quotes, $( ) and backquotes. If the path were spliced into shell text,
    // a touch would run in the working directory and leave pwned or pwned2 there.
    const QString folder = root.filePath(QStringLiteral("a b \"q\" 'x' $(touch pwned) `touch pwned2`"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/tavirel");
    const QString mark = root.filePath(QStringLiteral("ran"));
    // The mark appears whole (written aside, then renamed), so the test never reads it half written.
    writeProgram(program,
        "#!/bin/sh\nprintf '%s' \"$0\" > \"$TAVIREL_TEST_MARK.part\" && mv \"$TAVIREL_TEST_MARK.part\" \"$TAVIREL_TEST_MARK\"\n");

    QProcess waitedFor;
    waitedFor.start(QStringLiteral("/bin/sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(waitedFor.waitForStarted());

    const QString previous = QDir::currentPath();
    QDir::setCurrent(root.path()); // where a spliced `touch pwned` would leave its file
    // The script reads where to write its mark from this variable. The variable is set only around
    // the start and then removed again.
    qputenv("TAVIREL_TEST_MARK", QFile::encodeName(mark));
    QtProcessLauncher launcher;
    const auto failure = launcher.startDetached(QString::fromLatin1(RelaunchHelper::shell),
        RelaunchHelper::arguments(waitedFor.processId(), program));
    qunsetenv("TAVIREL_TEST_MARK");
    QDir::setCurrent(previous);
    ASSERT_EQ(failure, std::nullopt);

    // This is checked while sleep still runs, so the mark must not exist yet.
    EXPECT_FALSE(QFile::exists(mark)) << "the process still lives";
    waitedFor.kill();
    waitedFor.waitForFinished();
    ASSERT_TRUE(pollUntil([&] { return QFile::exists(mark); }, 10));
    QFile ran(mark);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    // $0 is the path the script was started by, so an exact match shows that the whole path, with
    // its spaces and quotes, reached the program.
    EXPECT_EQ(QString::fromUtf8(ran.readAll()), program);
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("pwned2"))));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/pwned")));
}

TEST(RelaunchHelper, AHelperThatCannotStartSaysWhy)
{
    QtProcessLauncher launcher;
    // A missing shell makes startDetached return a reason instead of nullopt.
    const auto failure = launcher.startDetached(QStringLiteral("/nonexistent/sh"), { QStringLiteral("-c"), QStringLiteral("true") });
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
}

TEST(RelaunchHelper, AVersionedInstallRelaunchesThroughItsCurrentLink)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir().mkpath(prefix.filePath("versions/1.0/bin")));
    const QString installed = prefix.filePath("versions/1.0/bin/tavirel");
    writeProgram(installed, "#!/bin/sh\n");
    const QString viaCurrent = prefix.filePath("current/bin/tavirel");

    EXPECT_EQ(RelaunchHelper::executableToRelaunch(installed), installed) << "no current link yet";
    // The link target is relative, so prefix/current/bin/tavirel reaches the installed file.
    ASSERT_TRUE(QFile::link(QStringLiteral("versions/1.0"), prefix.filePath("current")));
    EXPECT_EQ(RelaunchHelper::executableToRelaunch(installed), viaCurrent);
    EXPECT_EQ(RelaunchHelper::executableToRelaunch(QStringLiteral("/work/build/tavirel")), "/work/build/tavirel");

    // The arguments are -c, the script, "sh" as the script's $0, and the program as $1.
    const QStringList arguments = RelaunchHelper::arguments(77, installed);
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[0], "-c");
    EXPECT_FALSE(arguments[1].contains(installed)) << "the path never enters the shell text";
    EXPECT_EQ(arguments[2], "sh");
    EXPECT_EQ(arguments[3], installed);
}
