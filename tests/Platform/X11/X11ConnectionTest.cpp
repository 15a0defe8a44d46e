#include "Platform/X11/X11Connection.h"

#include "support/ScopedEnvironment.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using tavirel::X11Connection;
using tavirel::test::ScopedEnvironment;

namespace {

// Handled signals that interrupted the thread asking the display; the handler is installed without
// SA_RESTART, so each one breaks off the call it arrives in.
std::atomic<int> interruptionsHandled { 0 };

extern "C" void countInterruption(int)
{
    interruptionsHandled.fetch_add(1);
}

// Whether thread `tid` of this process sleeps in poll (the waits of the question whether a display
// answers, between two tries at a full queue included), as the kernel tells.
bool sleepsInPoll(pid_t tid)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool isNumber = false;
    const long call = file.readAll().split(' ').front().toLong(&isNumber);
#ifdef SYS_poll
    if (isNumber && call == SYS_poll)
        return true;
#endif
    return isNumber && call == SYS_ppoll;
}

// An X server's stand-in on a display of its own: a local socket in the abstract namespace, where a
// client looks first. It answers each whole connection setup as a server that refuses the client does,
// with `reason`. Busy, its queue of connections not yet taken is full (a listen backlog of none, filled
// by clients that never speak), as a live server's is while it is busy with others: it takes them only
// once the asking thread has been turned away and waits. Where asked to, it interrupts the asking thread
// with `interruptions` signals while that thread waits for the answer, each once the thread waits again.
class StandInServer {
public:
    static constexpr const char* reason = "the stand-in refuses this client";

    struct Behaviour {
        bool busy = false;
        bool takesConnections = true;
        int interruptions = 0;
    };

    StandInServer(Behaviour behaviour, pid_t askerTid, pthread_t asker)
        : behaviour_(behaviour), askerTid_(askerTid), asker_(asker)
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // A display number that no one else holds right now: binding the name is what claims it.
        for (int number = 40000; number < 41000 && listener_ >= 0 && name_.empty(); ++number) {
            sockaddr_un address { };
            address.sun_family = AF_UNIX;
            const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "/tmp/.X11-unix/X%d", number);
            if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length)) == 0) {
                name_ = ":" + std::to_string(number);
                address_ = address;
                addressLength_ = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
            }
        }
        if (name_.empty() || ::listen(listener_, behaviour.busy ? 0 : 16) != 0)
            return;
        if (behaviour.busy && !fillQueue())
            return;
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        ready_ = stop_ >= 0;
        if (ready_ && behaviour.takesConnections)
            thread_ = std::thread([this] { serve(); });
    }

    ~StandInServer()
    {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
            thread_.join();
        }
        // Read once its thread has ended.
        if (!sendFailure_.empty())
            ADD_FAILURE() << sendFailure_;
        for (const int fd : fillers_)
            ::close(fd);
        for (const auto& [fd, request] : clients_)
            ::close(fd);
        for (const int fd : { listener_, stop_ }) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    bool ready() const { return ready_; }
    QByteArray display() const { return QByteArray::fromStdString(name_); }
    // Said by the asking thread once its question has been answered, whatever the answer.
    void askerDone() { askerDone_ = true; }
    bool answeredSomeone() const { return answered_; }
    // A client of the test's own, connected; -1 where it could not connect.
    int connectClient() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address_), addressLength_) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

private:
    // Clients that connect and never speak, until one more finds no room.
    bool fillQueue()
    {
        for (int i = 0; i < 64; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address_), addressLength_) == 0) {
                fillers_.push_back(fd);
                continue;
            }
            const bool full = errno == EAGAIN;
            ::close(fd);
            return full && !fillers_.empty();
        }
        return false;
    }

    // Until the asking thread waits (or has its answer), checked as often as it could change.
    bool waitForAsker()
    {
        while (!sleepsInPoll(askerTid_)) {
            if (askerDone_ || stopped())
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    bool stopped() const
    {
        pollfd stop { stop_, POLLIN, 0 };
        return ::poll(&stop, 1, 0) == 1;
    }

    void serve()
    {
        if (behaviour_.busy)
            waitForAsker();
        while (!stopped()) {
            std::vector<pollfd> ready { { stop_, POLLIN, 0 }, { listener_, POLLIN, 0 } };
            for (const auto& [fd, request] : clients_)
                ready.push_back({ fd, POLLIN, 0 });
            if (::poll(ready.data(), nfds_t(ready.size()), -1) <= 0 || ready[0].revents != 0)
                continue;
            if (ready[1].revents & POLLIN) {
                while (true) {
                    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (client < 0)
                        break;
                    clients_[client];
                }
            }
            for (size_t i = 2; i < ready.size(); ++i) {
                if (ready[i].revents != 0)
                    readFrom(ready[i].fd);
            }
        }
    }

    void readFrom(int fd)
    {
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            ::close(fd);
            clients_.erase(fd);
            return;
        }
        if (n < 0)
            return;
        QByteArray& request = clients_[fd];
        request.append(buffer, qsizetype(n));
        if (!wholeSetup(request))
            return;
        for (int i = 0; i < behaviour_.interruptions; ++i) {
            const int handled = interruptionsHandled.load();
            if (!waitForAsker())
                break;
            ::pthread_kill(asker_, SIGUSR1);
            while (interruptionsHandled.load() == handled && !stopped())
                std::this_thread::yield();
        }
        refuse(fd, request[0] == 'l');
        request.clear();
    }

    // A setup request, read so far, is whole: its fixed part, and the authorisation's name and data.
    static bool wholeSetup(const QByteArray& request)
    {
        if (request.size() < 12)
            return false;
        const bool little = request[0] == 'l';
        const auto number = [&](int at) {
            const auto first = uchar(request[at]);
            const auto second = uchar(request[at + 1]);
            return little ? first | (second << 8) : (first << 8) | second;
        };
        const auto padded = [](int length) { return (length + 3) & ~3; };
        return request.size() >= 12 + padded(number(6)) + padded(number(8));
    }

    // The protocol's refusal: status 0, the reason's length, protocol 11.0, the length of what follows
    // in four-byte units, and the reason, padded.
    void refuse(int fd, bool little)
    {
        const QByteArray text(reason);
        const int units = int((text.size() + 3) / 4);
        const auto two = [little](int value) {
            QByteArray bytes(2, '\0');
            bytes[little ? 0 : 1] = char(value & 0xff);
            bytes[little ? 1 : 0] = char(value >> 8);
            return bytes;
        };
        QByteArray reply;
        reply += char(0);
        reply += char(text.size());
        reply += two(11) + two(0) + two(units);
        reply += text + QByteArray(units * 4 - text.size(), '\0');
        // Marked first: the asking thread may have the answer before the send returns.
        answered_ = true;
        // Without a signal: a client that hung up before its answer makes the send fail (EPIPE), which
        // is said as the test's failure rather than ending the whole test program with SIGPIPE.
        const char* data = reply.constData();
        size_t left = size_t(reply.size());
        while (left > 0) {
            const ssize_t sent = ::send(fd, data, left, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0) {
                sendFailure_ = std::string("the stand-in server could not send its refusal: ") + std::strerror(errno);
                return;
            }
            data += sent;
            left -= size_t(sent);
        }
    }

    const Behaviour behaviour_;
    const pid_t askerTid_;
    const pthread_t asker_;
    int listener_ = -1;
    int stop_ = -1;
    std::string name_;
    sockaddr_un address_ { };
    socklen_t addressLength_ = 0;
    std::vector<int> fillers_;
    std::map<int, QByteArray> clients_;
    std::thread thread_;
    std::atomic<bool> askerDone_ { false };
    std::atomic<bool> answered_ { false };
    // Written by the serving thread only.
    std::string sendFailure_;
    bool ready_ = false;
};

// SIGUSR1 handled without SA_RESTART for the scope, as a program's handler may be.
class InterruptingSignal {
public:
    InterruptingSignal()
    {
        struct sigaction action { };
        action.sa_handler = countInterruption;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(SIGUSR1, &action, &previous_);
    }
    ~InterruptingSignal() { ::sigaction(SIGUSR1, &previous_, nullptr); }

private:
    struct sigaction previous_ { };
};

} // namespace

// A live server whose queue of connections not yet taken is full turns a connection away at once
// (EAGAIN), and a signal can break off any wait: neither means that no server is there. The question
// whether the display answers (the crash handler's, the tray check's, a failed connection's) waits for
// the server within its deadline and hears its answer.
TEST(X11ConnectionDisplayAnswers, ABusyOrInterruptedServerIsWaitedFor)
{
    const InterruptingSignal interrupting;
    const struct {
        const char* name;
        StandInServer::Behaviour behaviour;
    } cases[] = {
        { "its queue full, taken once the question was turned away", { true, true, 0 } },
        { "interrupted while it waits for the answer", { false, true, 3 } },
        { "its queue full, and interrupted while it waits for the answer", { true, true, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInServer server(c.behaviour, pid_t(::gettid()), ::pthread_self());
        ASSERT_TRUE(server.ready());
        const int before = interruptionsHandled.load();
        QElapsedTimer elapsed;
        elapsed.start();
        const bool answers = X11Connection::displayAnswers(server.display());
        server.askerDone();
        EXPECT_TRUE(answers);
        EXPECT_TRUE(server.answeredSomeone());
        EXPECT_EQ(interruptionsHandled.load() - before, c.behaviour.interruptions);
        // Its answer ends the wait, whatever remains of the deadline.
        EXPECT_LT(elapsed.elapsed(), 3000);
    }
}

// A server that never takes the connection is asked again until the deadline and no longer: the crash
// handler that asks must not hang on it.
TEST(X11ConnectionDisplayAnswers, AServerThatNeverTakesTheConnectionIsGoneAtTheDeadline)
{
    StandInServer server({ true, false, 0 }, pid_t(::gettid()), ::pthread_self());
    ASSERT_TRUE(server.ready());
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(X11Connection::displayAnswers(server.display()));
    EXPECT_GE(elapsed.elapsed(), 2500);
    EXPECT_LT(elapsed.elapsed(), 6000);
}

// The start's check waits for its child's report through signals too: the server's refusal is said as a
// refusal, not as a display where no server answers.
TEST(X11ConnectionDisplayAnswers, TheStartsCheckHearsTheRefusalThroughSignals)
{
    const InterruptingSignal interrupting;
    StandInServer server({ false, true, 3 }, pid_t(::gettid()), ::pthread_self());
    ASSERT_TRUE(server.ready());
    const ScopedEnvironment display("DISPLAY", server.display().toStdString());
    const int before = interruptionsHandled.load();
    const QString said = X11Connection::unreachableDisplayText();
    server.askerDone();
    EXPECT_EQ(interruptionsHandled.load() - before, 3);
    EXPECT_EQ(said.toStdString(),
        "Tavirel needs a graphical session: the X server on the display " + server.display().toStdString()
            + " that DISPLAY names refuses its connection (" + StandInServer::reason + ").");
}

// The stand-in's own failure is the test's, with its reason: a client that stops reading before its
// answer makes the answer fail (EPIPE), which must neither pass unseen nor end the test program.
TEST(X11ConnectionStandIn, AnAnswerItCannotSendFailsTheTest)
{
    const auto clientThatStopsReading = [] {
        StandInServer server({ false, true, 0 }, pid_t(::gettid()), ::pthread_self());
        ASSERT_TRUE(server.ready());
        const int client = server.connectClient();
        ASSERT_GE(client, 0) << std::strerror(errno);
        ::shutdown(client, SHUT_RD);
        // A whole connection setup: little-endian, protocol 11.0, no authorisation.
        const char setup[12] = { 'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        EXPECT_EQ(::send(client, setup, sizeof setup, MSG_NOSIGNAL), ssize_t(sizeof setup));
        QElapsedTimer waited;
        waited.start();
        while (!server.answeredSomeone() && waited.elapsed() < 10000)
            std::this_thread::yield();
        EXPECT_TRUE(server.answeredSomeone());
        ::close(client);
    };
    EXPECT_NONFATAL_FAILURE(clientThatStopsReading(), "the stand-in server could not send its refusal: Broken pipe");
}
