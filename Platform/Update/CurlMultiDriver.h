#pragma once

#include "Platform/Time/Scheduler.h"

#include <curl/curl.h>

#include <functional>
#include <map>
#include <memory>

namespace tavirel {

// libcurl's multi interface driven from the main loop: a socket notifier for each socket libcurl
// watches and one scheduler timer for its timeouts. Transfers run on the main thread without ever
// blocking it, and their callbacks (headers, body) run there as the bytes come. The end of a transfer
// is reported outside libcurl's own calls, so its owner may remove or destroy it from there.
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
    // Stops `easy` without a report; the handle stays the caller's.
    void remove(CURL* easy);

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
    ScheduledToken timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavirel
