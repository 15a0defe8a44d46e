#include "support/PollUntil.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using tavirel::test::pollUntil;
using tavirel::test::privateDisplayNumber;
using tavirel::test::PrivateDisplay;
using tavirel::test::ProgramRun;

namespace {

// A cookie file whose one MIT-MAGIC-COOKIE-1 serves every display, whatever number privateDisplayNumber
// gives the next server.
bool writeCookieForEveryDisplay(const QString& path, const QByteArray& cookie)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray entry;
    const auto field = [&entry](const QByteArray& bytes) {
        entry += char(bytes.size() >> 8);
        entry += char(bytes.size() & 0xff);
        entry += bytes;
    };
    entry += "\xff\xff"; // any address
    field({ });
    field({ }); // any display
    field("MIT-MAGIC-COOKIE-1");
    field(cookie);
    return file.write(entry) == entry.size();
}

// Stands between the program and the test's X server, on a display of its own (the server's plus 1000,
// so still in the range kept for these tests), and ends that display at a moment of the start that the
// test names: as the program opens its n-th connection (the first is its check before the toolkit
// starts, the second the toolkit's, the rest its own), or once the toolkit's connection has sent n
// bytes. To the program the display ends as when its server is killed: every connection breaks at once
// and its socket is gone. The server behind it, with its tray, serves the next start.
class DisplayRelay {
public:
    struct EndAt {
        int connection = 0; // 0: not by connection
        qint64 toolkitBytes = 0; // 0: not by bytes
    };

    // With a `cookie`, the relay closes without a word every connection whose setup request does not
    // carry it as its MIT-MAGIC-COOKIE-1, as SSH's X11 forwarding does.
    DisplayRelay(const PrivateDisplay& display, EndAt endAt, QByteArray cookie = { })
        : endAt_(endAt), cookie_(std::move(cookie))
    {
        const int serverNumber = display.name().mid(1).toInt();
        name_ = QStringLiteral(":%1").arg(serverNumber + 1000);
        serverSocket_ = QStringLiteral("/tmp/.X11-unix/X%1").arg(serverNumber);
        listening_ = server_.listen(QStringLiteral("/tmp/.X11-unix/X%1").arg(serverNumber + 1000));
        QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
            while (QLocalSocket* client = server_.nextPendingConnection())
                relay(client);
        });
    }
    ~DisplayRelay() { end(); }

    // The first `count` connections are closed as they come, without a word, as an X server that resets
    // drops those still in their setup; the later ones are relayed (count them from `count` on).
    void dropFirst(int count) { dropFirst_ = count; }

    bool listening() const { return listening_; }
    QString name() const { return name_; }
    bool ended() const { return ended_; }
    int connections() const { return connections_; }
    qint64 toolkitBytes() const { return toolkitBytes_; }

    // Every connection through the relay breaks at once, and the display's socket goes.
    void end()
    {
        if (ended_)
            return;
        ended_ = true;
        for (QLocalSocket* socket : sockets_)
            socket->abort();
        server_.close();
    }

private:
    void relay(QLocalSocket* client)
    {
        client->setParent(&server_);
        sockets_.push_back(client);
        const int index = ++connections_;
        if (ended_ || index == endAt_.connection) {
            end();
            return;
        }
        if (index <= dropFirst_) {
            client->abort();
            return;
        }
        auto* upstream = new QLocalSocket(&server_);
        sockets_.push_back(upstream);
        upstream->connectToServer(serverSocket_);
        if (!upstream->waitForConnected(5000)) {
            client->abort();
            return;
        }
        auto unchecked = std::make_shared<QByteArray>();
        auto checked = std::make_shared<bool>(cookie_.isEmpty());
        QObject::connect(client, &QLocalSocket::readyRead, upstream, [this, client, upstream, index, unchecked, checked] {
            QByteArray data = client->readAll();
            if (!*checked) {
                *unchecked += data;
                const std::optional<bool> carries = carriesCookie(*unchecked);
                if (!carries)
                    return;
                if (!*carries) {
                    client->abort();
                    return;
                }
                *checked = true;
                data = std::exchange(*unchecked, { });
            }
            upstream->write(data);
            if (index == 2) {
                toolkitBytes_ += data.size();
                if (endAt_.toolkitBytes > 0 && toolkitBytes_ >= endAt_.toolkitBytes)
                    end();
            }
        });
        QObject::connect(upstream, &QLocalSocket::readyRead, client,
            [client, upstream] { client->write(upstream->readAll()); });
        QObject::connect(client, &QLocalSocket::disconnected, upstream, &QLocalSocket::disconnectFromServer);
        QObject::connect(upstream, &QLocalSocket::disconnected, client, &QLocalSocket::disconnectFromServer);
    }

    // Whether a connection's setup request, read so far, carries the cookie; nothing until it is whole.
    std::optional<bool> carriesCookie(const QByteArray& request) const
    {
        if (request.size() < 12)
            return std::nullopt;
        const auto number = [&request](int at) {
            const auto high = uchar(request[at + (request[0] == 'l' ? 1 : 0)]);
            const auto low = uchar(request[at + (request[0] == 'l' ? 0 : 1)]);
            return (high << 8) | low;
        };
        const auto padded = [](int length) { return (length + 3) & ~3; };
        const int nameLength = number(6);
        const int dataLength = number(8);
        if (request.size() < 12 + padded(nameLength) + padded(dataLength))
            return std::nullopt;
        return request.mid(12, nameLength) == "MIT-MAGIC-COOKIE-1"
            && request.mid(12 + padded(nameLength), dataLength) == cookie_;
    }

    const EndAt endAt_;
    const QByteArray cookie_;
    QString name_;
    QString serverSocket_;
    QLocalServer server_;
    std::vector<QLocalSocket*> sockets_;
    bool listening_ = false;
    bool ended_ = false;
    int connections_ = 0;
    int dropFirst_ = 0;
    qint64 toolkitBytes_ = 0;
};

// A display whose socket takes connections and never answers (a server that hangs, or a killed one whose
// socket a child process of it still holds). Both the socket in the abstract namespace and the one in the
// file system take connections, as an X server's do; nothing ever reads what arrives, and every
// connection stays open as long as the display.
class SilentDisplay {
public:
    SilentDisplay()
    {
        const int number = privateDisplayNumber();
        if (number < 0)
            return;
        name_ = QStringLiteral(":%1").arg(number);
        const QString socketPath = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        abstractSocket_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        listening_ = abstractSocket_.listen(socketPath) && fileSocket_.listen(socketPath);
    }

    bool listening() const { return listening_; }
    QString name() const { return name_; }
    // Whether a client has connected, and now waits for the answer that never comes.
    bool connected() const { return abstractSocket_.hasPendingConnections() || fileSocket_.hasPendingConnections(); }

private:
    QString name_;
    QLocalServer abstractSocket_;
    QLocalServer fileSocket_;
    bool listening_ = false;
};

// A process as /proc shows it: its parent, its state, and when it started, which tells it from a later
// process given the same id.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    char state = '?';
    qulonglong started = 0;
};

std::optional<ProcessEntry> processEntry(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The fields after the command's name, which may itself hold spaces and parentheses: the state (the
    // third field), the parent (the fourth) … the start time (the 22nd).
    const qsizetype nameEnd = stat.lastIndexOf(')');
    const QList<QByteArray> fields = nameEnd < 0 ? QList<QByteArray>() : stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 20 || fields[0].isEmpty())
        return std::nullopt;
    return ProcessEntry { pid, pid_t(fields[1].toInt()), fields[0][0], fields[19].toULongLong() };
}

std::vector<ProcessEntry> childrenOf(pid_t parent)
{
    std::vector<ProcessEntry> children;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const int pid = name.toInt(&isNumber);
        if (!isNumber)
            continue;
        if (const std::optional<ProcessEntry> entry = processEntry(pid_t(pid)); entry && entry->parent == parent)
            children.push_back(*entry);
    }
    return children;
}

// Ended: gone, or a zombie that only waits for whoever reaps the orphans (which may never come in a
// container), or its id now another process's.
bool hasEnded(const ProcessEntry& process)
{
    const std::optional<ProcessEntry> now = processEntry(process.pid);
    return !now || now->started != process.started || now->state == 'Z' || now->state == 'X';
}

// The built program on `display` with the tour done.
template <typename Display>
QProcess& startOn(ProgramRun& run, const Display& display)
{
    run.completeTour();
    run.environment().insert("DISPLAY", display.name());
    run.environment().insert("QT_QPA_PLATFORM", "xcb");
    return run.start();
}

} // namespace

// At a session's end the program is asked to end and the X server goes at once. Whichever comes first,
// the program ends without crashing: no thread of its own ends the process from under another, and no
// window is taken down on a display that is gone. The two arrive in a different order each time, so
// the session ends a few times over.
TEST(ProgramDisplayLoss, TheSessionsEndNeverCrashesTheProgram)
{
    for (const bool terminated : { true, false }) {
        for (int round = 0; round < 4; ++round) {
            PrivateDisplay display;
            ASSERT_TRUE(display.ready()) << "Xvfb did not start";
            ProgramRun run;
            QProcess& program = startOn(run, display);
            // The click tap reads the display on a thread of its own: the thread that used to end the
            // process when the connection broke.
            ASSERT_TRUE(run.waitForError(program, "Mouse click interceptor installed")) << run.errors(program).toStdString();
            if (terminated)
                ProgramRun::signal(program, SIGTERM);
            display.end();
            ASSERT_TRUE(program.waitForFinished(20000));
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
                << (terminated ? "terminated, " : "") << "round " << round << ": " << run.errors(program).toStdString();
            EXPECT_FALSE(run.errors(program).contains("corrupted")) << run.errors(program).toStdString();
            // The toolkit's connection and ours break together: said once all the same.
            EXPECT_LE(run.errors(program).count("the display connection was lost"), 1) << run.errors(program).toStdString();
        }
    }
}

// The X server may end at any moment of the start: as the program checks for it, as the toolkit
// connects or halfway through the toolkit's setup, while the tray is looked for, as any connection of
// the program's own opens. Each time the program says in a sentence of its own that the display is gone
// and ends with status 1: never the toolkit's abort or a crash, and never a missing tray or permission
// as the reason. The moments come from one whole start counted first: each connection it opens, and
// steps through what the toolkit's connection sends.
TEST(ProgramDisplayLoss, AServerThatEndsDuringTheStartEndsItWithStatusOne)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    QString trayerSaid;
    ASSERT_TRUE(display.waitForTray(&trayerSaid)) << "trayer did not take its place: " << trayerSaid.toStdString();
    int connections = 0;
    qint64 toolkitBytes = 0;
    {
        DisplayRelay relay(display, { });
        ASSERT_TRUE(relay.listening());
        ProgramRun run;
        QProcess& program = startOn(run, relay);
        ASSERT_TRUE(run.waitForError(program, "Mouse click interceptor installed")) << run.errors(program).toStdString();
        connections = relay.connections();
        toolkitBytes = relay.toolkitBytes();
    }
    ASSERT_GE(connections, 3);
    std::vector<DisplayRelay::EndAt> moments;
    for (int connection = 1; connection <= connections; ++connection)
        moments.push_back({ connection, 0 });
    constexpr int byteSteps = 8;
    for (int step = 0; step < byteSteps; ++step)
        moments.push_back({ 0, 1 + toolkitBytes * step / byteSteps });

    for (const DisplayRelay::EndAt& moment : moments) {
        DisplayRelay relay(display, moment);
        ASSERT_TRUE(relay.listening());
        ProgramRun run;
        QProcess& program = startOn(run, relay);
        // The relay runs on this thread's events: the program is waited for while they are handled.
        const bool finished = pollUntil([&] { return relay.ended() && program.state() == QProcess::NotRunning; }, 30);
        const QString errors = run.errors(program);
        const std::string said = QStringLiteral("ending as connection %1 opens or at byte %2 of %3, %4 %5: %6")
                                     .arg(moment.connection)
                                     .arg(moment.toolkitBytes)
                                     .arg(toolkitBytes)
                                     .arg(program.exitStatus() == QProcess::NormalExit ? "status" : "crashed, signal")
                                     .arg(program.exitCode())
                                     .arg(errors)
                                     .toStdString();
        ASSERT_TRUE(finished) << "the display did not end, or the program still runs after it: " << said;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(program.exitCode(), 1) << said;
        EXPECT_TRUE(errors.contains("the display connection was lost") || errors.contains("no X server answers")) << said;
        const char* const wrongReasons[]
            = { "no system tray", "Could not grab the pointer", "no X display", "Reinstalling", "X connection to" };
        for (const char* wrongReason : wrongReasons)
            EXPECT_FALSE(errors.contains(QLatin1String(wrongReason))) << said;
        // The sentence is the only thing said of the display, and nothing of the toolkit's comes before it
        // ("Could not load the Qt platform plugin" sends a person looking for a broken installation): the
        // program's own lines only (here, that it has no session bus).
        const QStringList lines = errors.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.filter(QRegularExpression("the display connection was lost|no X server answers")).size(), 1) << said;
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith(QLatin1String("Tavirel")) || line.startsWith(QLatin1String("com.kestrune.tavirel.")))
                << "not the program's: " << line.toStdString() << "\n" << said;
    }
}

namespace {

// Other X clients come and go on a display as long as they run (a connection set up and closed, again
// and again): on a server that resets as its last client leaves, each of them may be the last one.
class ComingAndGoingClients {
public:
    ComingAndGoingClients(const QString& display, int count)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, name = display.toLocal8Bit()] {
                while (!stop_) {
                    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
                    xcb_disconnect(connection);
                }
            });
    }
    ~ComingAndGoingClients()
    {
        stop_ = true;
        for (std::thread& thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> stop_ { false };
    std::vector<std::thread> threads_;
};

// The settings folder's lock, held by the test: a start that got as far as the folder ends there, with
// status 1 and the program's sentence naming the folder.
class FolderHold {
public:
    explicit FolderHold(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~FolderHold()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

} // namespace

// Many starts at once on a display whose X server resets each time its last client leaves (Xvfb, or a
// display manager's server, without -noreset), while other clients come and go: a reset drops, without
// a word, every connection still in its setup, the program's check's and the toolkit's alike. No start
// ends by the toolkit's abort, and none for the display: each reaches it and goes on to the settings
// folder, which this test holds, and ends there with status 1 and the program's own sentence. In rounds,
// so that the server resets between them too.
TEST(ProgramDisplayLoss, StartsOnADisplayThatResetsAsItsLastClientLeavesNeverAbort)
{
    PrivateDisplay display({ }, false, PrivateDisplay::Resets::asItsLastClientLeaves);
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    ProgramRun run;
    run.completeTour();
    run.environment().insert("DISPLAY", display.name());
    run.environment().insert("QT_QPA_PLATFORM", "xcb");
    const QString folder = QFileInfo(run.settingsPath()).path();
    const FolderHold hold(folder);
    ASSERT_TRUE(hold.held()) << std::strerror(errno);

    const ComingAndGoingClients others(display.name(), 4);
    constexpr int rounds = 8;
    constexpr int startsAtOnce = 6;
    for (int round = 0; round < rounds; ++round) {
        std::vector<QProcess*> programs;
        for (int i = 0; i < startsAtOnce; ++i)
            programs.push_back(&run.start());
        ASSERT_TRUE(pollUntil([&] {
            return std::all_of(programs.begin(), programs.end(), [](QProcess* p) { return p->state() == QProcess::NotRunning; });
        }, 60)) << "round " << round << ": a start still runs";
        for (QProcess* program : programs) {
            const QString errors = run.errors(*program);
            const std::string said = QStringLiteral("round %1, %2 %3: %4")
                                         .arg(round)
                                         .arg(program->exitStatus() == QProcess::NormalExit ? "status" : "crashed, signal")
                                         .arg(program->exitCode())
                                         .arg(errors)
                                         .toStdString();
            EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << said;
            EXPECT_EQ(program->exitCode(), 1) << said;
            for (const char* wrong : { "qt.qpa", "Reinstalling", "graphical session" })
                EXPECT_FALSE(errors.contains(QLatin1String(wrong))) << said;
            // Refused for the folder held: the start got that far.
            EXPECT_TRUE(errors.contains(folder)) << said;
        }
    }
}

// A server that resets as its last client leaves drops, without a word, each connection still in its
// setup, and while other clients come and go it may drop several of one start's in a row: on a busy
// machine, starts of the test above had their first four dropped. The start's check asks again while
// the server still answers the question whether it is there, so this start reaches the display and goes
// on to the settings folder, which the test holds.
TEST(ProgramDisplayLoss, AStartWhoseFirstConnectionsAreDroppedStillReachesTheDisplay)
{
    PrivateDisplay display({ }, false);
    ASSERT_TRUE(display.ready()) << "Xvfb did not start";
    DisplayRelay relay(display, { });
    ASSERT_TRUE(relay.listening());
    relay.dropFirst(4);
    ProgramRun run;
    run.completeTour();
    const QString folder = QFileInfo(run.settingsPath()).path();
    const FolderHold hold(folder);
    ASSERT_TRUE(hold.held()) << std::strerror(errno);
    QProcess& program = startOn(run, relay);
    ASSERT_TRUE(pollUntil([&] { return program.state() == QProcess::NotRunning; }, 30)) << run.errors(program).toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(run.errors(program).contains(folder)) << run.errors(program).toStdString();
    EXPECT_FALSE(run.errors(program).contains("graphical session")) << run.errors(program).toStdString();
}

// Every display the toolkit cannot open ends the start with one sentence of the program's and status 1:
// a screen the server lacks (a stale ":0.1" of an old two-screen setup, or any screen number at all), a
// server that refuses the program. Never the toolkit's abort, a crash or its lines before.
TEST(ProgramDisplayLoss, ADisplayTheToolkitCannotOpenEndsItWithOneSentence)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One cookie that the program does not have: the server refuses every client.
    const QString cookies = folder.filePath("cookies");
    ASSERT_TRUE(writeCookieForEveryDisplay(cookies, "0123456789abcdef"));
    const struct {
        QStringList serverArguments;
        QString screen; // what follows the display's name in DISPLAY
        QString said; // %1: the display
    } cases[] = {
        { { }, ".9", "Tavirel needs a graphical session: the display %1 has no screen 9, which DISPLAY names (its one screen is %1.0).\n" },
        { { }, ".1", "Tavirel needs a graphical session: the display %1 has no screen 1, which DISPLAY names (its one screen is %1.0).\n" },
        // Screen numbers that xcb reads with a sign or wraps past an int: the toolkit crashed on each.
        { { }, ".-1", "Tavirel needs a graphical session: the display %1 has no screen -1, which DISPLAY names (its one screen is %1.0).\n" },
        { { }, ".2147483648",
            "Tavirel needs a graphical session: the display %1 has no screen 2147483648, which DISPLAY names (its one screen is %1.0).\n" },
        { { }, ".99999999999",
            "Tavirel needs a graphical session: the display %1 has no screen 99999999999, which DISPLAY names (its one screen is %1.0).\n" },
        { { }, ".abc", "Tavirel needs a graphical session: the display %1 has no screen abc, which DISPLAY names (its one screen is %1.0).\n" },
        { { }, ".", "Tavirel needs a graphical session: DISPLAY is set to %1., which is not the name of an X display (such as :0, or :0.0 with its screen).\n" },
        { { "-auth", cookies }, "",
            "Tavirel needs a graphical session: the X server on the display %1 that DISPLAY names refuses its connection (" },
    };
    for (const auto& c : cases) {
        PrivateDisplay display(c.serverArguments);
        ASSERT_TRUE(display.ready()) << "Xvfb did not start";
        ProgramRun run;
        run.environment().insert("XAUTHORITY", folder.filePath("none"));
        run.completeTour();
        run.environment().insert("DISPLAY", display.name() + c.screen);
        run.environment().insert("QT_QPA_PLATFORM", "xcb");
        QProcess& program = run.start();
        ASSERT_TRUE(program.waitForFinished(20000));
        const QString said = c.said.arg(display.name());
        const QString errors = run.errors(program);
        SCOPED_TRACE((display.name() + c.screen + ": " + errors).toStdString());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        if (said.endsWith('\n'))
            EXPECT_EQ(errors.toStdString(), said.toStdString());
        else
            EXPECT_TRUE(errors.startsWith(said) && errors.count('\n') == 1);
    }
}

// A display reached through SSH's X11 forwarding: the relay closes, without a word, every connection that
// does not carry the cookie that XAUTHORITY holds for it. The toolkit opens such a display, so the
// program starts on it; and where no tray shows, the display still answers the program's question
// whether it is there, so the program says so and goes on rather than end as if the display had gone.
TEST(ProgramDisplayLoss, ADisplayThatWantsTheUsersCookieOpensWithIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray cookie = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The server's own cookie serves the test (its tray, its checks) alone.
    const QString serverCookies = folder.filePath("server");
    const std::optional<QByteArray> userCookies
        = qEnvironmentVariableIsSet("XAUTHORITY") ? std::optional(qgetenv("XAUTHORITY")) : std::nullopt;
    const auto restoreCookies = qScopeGuard([&userCookies] {
        if (userCookies)
            qputenv("XAUTHORITY", *userCookies);
        else
            qunsetenv("XAUTHORITY");
    });
    qputenv("XAUTHORITY", QFile::encodeName(serverCookies));
    ASSERT_TRUE(writeCookieForEveryDisplay(serverCookies, cookie));
    for (const bool tray : { true, false }) {
        SCOPED_TRACE(tray ? "with a tray" : "without a tray");
        PrivateDisplay display({ "-auth", serverCookies }, tray);
        ASSERT_TRUE(display.ready()) << "Xvfb did not start";
        if (tray) {
            QString trayerSaid;
            ASSERT_TRUE(display.waitForTray(&trayerSaid)) << "trayer did not take its place: " << trayerSaid.toStdString();
        }
        DisplayRelay relay(display, { }, cookie);
        ASSERT_TRUE(relay.listening());
        // The program's cookies name the relay's display alone, as a forwarded session's do.
        const QString programCookies = folder.filePath("program");
        ASSERT_TRUE(QFile(programCookies).open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(QProcess::execute("xauth", { "-q", "-f", programCookies, "add", relay.name(), "MIT-MAGIC-COOKIE-1", cookie.toHex() }), 0);
        ProgramRun run;
        run.environment().insert("XAUTHORITY", programCookies);
        QProcess& program = startOn(run, relay);
        const QString awaited = tray ? "Mouse click interceptor installed" : "no system tray shows it";
        bool said = false;
        pollUntil([&] {
            said = run.errors(program).contains(awaited);
            return said || program.state() == QProcess::NotRunning;
        }, 30);
        EXPECT_TRUE(said) << run.errors(program).toStdString();
        // Still running a while after: the connections the program opens later carry the cookie too.
        pollUntil([&] { return program.state() == QProcess::NotRunning; }, 2);
        EXPECT_EQ(program.state(), QProcess::Running) << run.errors(program).toStdString();
        for (const char* wrong : { "no X server answers", "refuses its connection", "the display connection was lost" })
            EXPECT_FALSE(run.errors(program).contains(QLatin1String(wrong))) << run.errors(program).toStdString();
    }
}

// A display whose socket takes connections and never answers (a server that hangs, or a killed one whose
// socket a child process of it still holds): the start gives up within a few seconds with the program's
// sentence, rather than wait without end as the toolkit's own connection would.
TEST(ProgramDisplayLoss, ADisplayThatNeverAnswersEndsTheStartWithinSeconds)
{
    SilentDisplay silent;
    ASSERT_TRUE(silent.listening());
    ProgramRun run;
    run.completeTour();
    const QString name = silent.name();
    run.environment().insert("DISPLAY", name);
    run.environment().insert("QT_QPA_PLATFORM", "xcb");
    QElapsedTimer elapsed;
    elapsed.start();
    QProcess& program = run.start();
    ASSERT_TRUE(program.waitForFinished(30000));
    // A few seconds: twice as long as the program gives the server, for a loaded machine.
    EXPECT_LT(elapsed.elapsed(), 8000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(run.errors(program).toStdString(),
        ("Tavirel needs a graphical session: no X server answers on the display " + name + " that DISPLAY names.\n").toStdString());
}

// Ended while it checks a display that takes connections and never answers, the program takes its check
// with it: the child process that waits on the silent server ends too, whatever signal ended the program
// (SIGKILL, which no handler sees, included), rather than wait on the server for good.
TEST(ProgramDisplayLoss, TheDisplayCheckEndsWithTheProgramWhateverSignalEndsIt)
{
    for (const int signalNumber : { SIGTERM, SIGHUP, SIGINT, SIGKILL }) {
        SCOPED_TRACE(strsignal(signalNumber));
        SilentDisplay silent;
        ASSERT_TRUE(silent.listening());
        ProgramRun run;
        run.completeTour();
        run.environment().insert("DISPLAY", silent.name());
        run.environment().insert("QT_QPA_PLATFORM", "xcb");
        QProcess& program = run.start();
        // The check is under way once its connection waits at the silent display.
        ASSERT_TRUE(pollUntil([&] { return silent.connected() || program.state() == QProcess::NotRunning; }, 30)
            && silent.connected())
            << run.errors(program).toStdString();
        const std::vector<ProcessEntry> checks = childrenOf(pid_t(program.processId()));
        ASSERT_FALSE(checks.empty()) << "no child process of the program asks the display";
        ProgramRun::signal(program, signalNumber);
        ASSERT_TRUE(program.waitForFinished(20000));
        // Ended by the signal, not by the check's own deadline.
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << run.errors(program).toStdString();
        const bool childrenEnded
            = pollUntil([&] { return std::all_of(checks.begin(), checks.end(), hasEnded); }, 20);
        EXPECT_TRUE(childrenEnded) << "the display check's child outlived the program";
        // What outlived it goes now, before the next program meets it at the same display.
        for (const ProcessEntry& check : checks) {
            if (!hasEnded(check))
                ::kill(check.pid, SIGKILL);
        }
    }
}
