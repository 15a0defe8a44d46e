#pragma once

#include "Platform/Time/Scheduler.h"

#include <curl/curl.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tavirel {

// libcurl's multi interface driven from the main loop: a socket notifier for each socket libcurl
// watches and one scheduler timer for its timeouts. Transfers run on the main thread without ever
// blocking it, and their callbacks (headers, body) run there as the bytes come. The end of a transfer
// is reported outside libcurl's own calls, and so is work a callback hands to `later`, so its owner
// may remove or destroy a transfer, or the driver, from there. libcurl itself is set up once for the
// program, before main starts any thread, and torn down after main returns.
class CurlMultiDriver final {
public:
    // `scheduler` times libcurl's own timeouts, in real time.
    explicit CurlMultiDriver(Scheduler& scheduler);
    ~CurlMultiDriver();
    CurlMultiDriver(const CurlMultiDriver&) = delete;
    CurlMultiDriver& operator=(const CurlMultiDriver&) = delete;

    // Starts `easy`; `ended` runs once with libcurl's result, the handle already taken out of the
    // multi handle, unless the transfer is removed before.
    void add(CURL* easy, std::function<void(CURLcode)> ended);
    // Stops `easy` without a report; the handle stays the caller's. Never from inside libcurl's
    // callbacks: hand it to `later` there.
    void remove(CURL* easy);
    // Runs `work` once libcurl's call that runs the transfers' callbacks has returned, in the order
    // given, before the ends of transfers are reported; for a callback's news to whoever may remove
    // or destroy the transfer (or this driver) on hearing it. Only from inside those callbacks.
    void later(std::function<void()> work);

private:
    struct Watch;
    static int watchSocket(CURL* easy, curl_socket_t socket, int what, void* driver, void* socketData);
    static int setTimer(CURLM* multi, long milliseconds, void* driver);
    void act(curl_socket_t socket, int events);
    void reportEnded();

    Scheduler& scheduler_;
    CURLM* multi_ = nullptr;
    std::map<curl_socket_t, std::unique_ptr<Watch>> watches_;
    std::map<CURL*, std::function<void(CURLcode)>> transfers_;
    std::vector<std::function<void()>> later_;
    ScheduledToken timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavirel
