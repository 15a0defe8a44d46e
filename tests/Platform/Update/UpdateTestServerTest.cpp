#include "support/PollUntil.h"
#include "support/UpdateTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using tavirel::test::pollUntil;
using tavirel::test::UpdateTestServer;

namespace {

// Set in the test program that the test below starts and kills.
constexpr const char killedServerTestRun[] = "TAVIREL_KILLED_SERVER_TEST_RUN";

// Gone, or ended and not yet reaped by whichever process took it over: either way it serves nothing.
bool serverProcessEnded(qint64 id)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(id));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = status.readAll();
    const qsizetype nameEnd = text.lastIndexOf(')');
    return nameEnd < 0 || text.mid(nameEnd + 2, 1) == "Z";
}

} // namespace

// The test that crashes: it starts a server, says which process and folder it has, and waits to be killed.
TEST(UpdateTestServerKilledTest, StartsAServerAndWaits)
{
    if (!qEnvironmentVariableIsSet(killedServerTestRun))
        GTEST_SKIP() << "started by UpdateTestServer.EndsWithItsFolderWhenItsTestIsKilled";
    UpdateTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.problem().toStdString();
    std::printf("server %lld %s\n", server.processId(), QFile::encodeName(server.folder()).constData());
    std::fflush(stdout);
    // Until killed, or until the test that started this one is gone and its pipe with it.
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) { }
}

// A test that crashes (kill -9 here) leaves neither its server running nor its folder behind: the server
// ends with the test process that started it and removes the folder that the test would have removed.
TEST(UpdateTestServer, EndsWithItsFolderWhenItsTestIsKilled)
{
    // The killed test's temporary folders, its home among them, lie in this one's and go with it.
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    QProcess test;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(killedServerTestRun), QStringLiteral("1"));
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    test.setProcessEnvironment(environment);
    test.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=UpdateTestServerKilledTest.*") });
    ASSERT_TRUE(test.waitForStarted(60000));
    qint64 server = 0;
    QString folder;
    // Generous, as for any server start: Python alone can take seconds on a busy machine.
    ASSERT_TRUE(pollUntil([&] {
        while (test.canReadLine()) {
            const QList<QByteArray> words = test.readLine().trimmed().split(' ');
            if (words.size() == 3 && words[0] == "server") {
                server = words[1].toLongLong();
                folder = QFile::decodeName(words[2]);
            }
        }
        return server != 0 || test.state() == QProcess::NotRunning;
    }, 90));
    ASSERT_NE(server, 0) << "the test that starts the server did not say where it is";
    ASSERT_FALSE(serverProcessEnded(server));
    ASSERT_TRUE(QFileInfo(folder).isDir());
    ASSERT_TRUE(folder.startsWith(temporary.path() + QLatin1Char('/')));

    ::kill(pid_t(test.processId()), SIGKILL);
    ASSERT_TRUE(test.waitForFinished(10000));
    const bool ended = pollUntil([&] { return serverProcessEnded(server) && !QFileInfo::exists(folder); }, 10);
    const bool serverEnded = serverProcessEnded(server);
    const bool folderRemoved = !QFileInfo::exists(folder);
    // Not left to a failing run's cleanup, nor for the server's whole lifetime.
    if (!serverEnded)
        ::kill(pid_t(server), SIGKILL);
    if (!folderRemoved)
        QDir(folder).removeRecursively();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(serverEnded) << "the server still runs 10 s after its test was killed";
    EXPECT_TRUE(folderRemoved) << "the server's folder is still there 10 s after its test was killed";
}
