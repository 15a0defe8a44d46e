#include "Platform/Update/CurlMultiDriver.h"

#include <QSocketNotifier>

#include <utility>
#include <vector>

namespace tavirel {

namespace {

// A notifier may be the one whose signal is being handled: it goes on the next turn.
struct LaterDeleter {
    void operator()(QSocketNotifier* notifier) const
    {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
};
using NotifierHandle = std::unique_ptr<QSocketNotifier, LaterDeleter>;

// libcurl's process-wide state, set up once for the whole program rather than by each driver: set up
// while static objects are made, before main starts any thread (the set-up is not thread-safe on every
// build of libcurl), and torn down once main has returned and no transfer is left.
struct LibcurlSetUp {
    LibcurlSetUp() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~LibcurlSetUp() { curl_global_cleanup(); }
    LibcurlSetUp(const LibcurlSetUp&) = delete;
    LibcurlSetUp& operator=(const LibcurlSetUp&) = delete;
};
const LibcurlSetUp libcurlSetUp;

} // namespace

struct CurlMultiDriver::Watch {
    NotifierHandle read;
    NotifierHandle write;
};

CurlMultiDriver::CurlMultiDriver(Scheduler& scheduler) : scheduler_(scheduler)
{
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMultiDriver::watchSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMultiDriver::setTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlMultiDriver::~CurlMultiDriver()
{
    *alive_ = false;
    for (const auto& [easy, ended] : transfers_)
        curl_multi_remove_handle(multi_, easy);
    transfers_.clear();
    curl_multi_cleanup(multi_);
    watches_.clear();
    timer_.reset();
}

void CurlMultiDriver::add(CURL* easy, std::function<void(CURLcode)> ended)
{
    transfers_[easy] = std::move(ended);
    curl_multi_add_handle(multi_, easy);
}

void CurlMultiDriver::remove(CURL* easy)
{
    if (transfers_.erase(easy) > 0)
        curl_multi_remove_handle(multi_, easy);
}

int CurlMultiDriver::watchSocket(CURL*, curl_socket_t socket, int what, void* data, void*)
{
    auto& driver = *static_cast<CurlMultiDriver*>(data);
    if (what == CURL_POLL_REMOVE) {
        driver.watches_.erase(socket);
        return 0;
    }
    auto& watch = driver.watches_[socket];
    if (!watch)
        watch = std::make_unique<Watch>();
    const auto follow = [&driver, socket](NotifierHandle& notifier, QSocketNotifier::Type type, bool wanted, int event) {
        if (!wanted) {
            notifier.reset();
            return;
        }
        if (notifier)
            return;
        notifier.reset(new QSocketNotifier(socket, type));
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [&driver, socket, event] { driver.act(socket, event); });
    };
    follow(watch->read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT, CURL_CSELECT_IN);
    follow(watch->write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, CURL_CSELECT_OUT);
    return 0;
}

int CurlMultiDriver::setTimer(CURLM*, long milliseconds, void* data)
{
    auto& driver = *static_cast<CurlMultiDriver*>(data);
    driver.timer_.reset();
    if (milliseconds >= 0)
        driver.timer_ = driver.scheduler_.after(double(milliseconds) / 1000, [&driver] { driver.act(CURL_SOCKET_TIMEOUT, 0); });
    return 0;
}

void CurlMultiDriver::later(std::function<void()> work)
{
    later_.push_back(std::move(work));
}

void CurlMultiDriver::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    // The callbacks' news, now that libcurl no longer holds their handles: any of it may remove
    // transfers, or end the driver itself.
    const std::weak_ptr<bool> alive = alive_;
    for (auto& work : std::exchange(later_, {})) {
        work();
        if (!alive.lock())
            return;
    }
    reportEnded();
}

void CurlMultiDriver::reportEnded()
{
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg == CURLMSG_DONE)
            ended.emplace_back(message->easy_handle, message->data.result);
    }
    const std::weak_ptr<bool> alive = alive_;
    for (const auto& [easy, result] : ended) {
        // A report may remove other transfers, or end the driver itself.
        if (!alive.lock())
            return;
        const auto found = transfers_.find(easy);
        if (found == transfers_.end())
            continue;
        auto report = std::move(found->second);
        transfers_.erase(found);
        curl_multi_remove_handle(multi_, easy);
        report(result);
    }
}

} // namespace tavirel
