#pragma once

#include "Platform/Input/ClickTap.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <mutex>
#include <optional>

namespace tavirel {

// An in-memory tap port. Its run() is a real loop on whatever thread calls it, so the code under
// test decides on its own tap thread; the test hands events in with send() and gets the verdicts.
class FakeClickTapPort final : public ClickTapPort {
public:
    explicit FakeClickTapPort(ClickTap::Callback callback) : callback_(std::move(callback)) { }

    void setEnabled(bool enabled) override;
    void run() override;
    void invalidate() override;

    // Delivers `event` through the running loop and waits up to `timeoutSeconds` for the verdict.
    // A disabled tap lets the event pass without calling the callback. Nothing when the loop is not
    // running or did not answer in time.
    std::optional<ClickTapVerdict> send(const ClickTapEvent& event, double timeoutSeconds = 5.0);
    // Waits until run() has started (true) or the time ran out.
    bool waitUntilRunning(double timeoutSeconds = 5.0);
    // Keeps run() from starting its loop until invalidate(): to stop a tap whose thread is slow to start.
    void holdRun(bool hold);

    bool isEnabled() const;
    bool isInvalidated() const;
    bool isRunning() const;
    bool hasRunEnded() const;
    int setEnabledCount() const;
    // The Qt name of the thread that runs the loop, once it runs.
    QString runThreadName() const;

private:
    struct Job {
        ClickTapEvent event;
        std::shared_ptr<std::promise<ClickTapVerdict>> verdict;
    };

    const ClickTap::Callback callback_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool enabled_ = true;
    bool invalidated_ = false;
    bool running_ = false;
    bool ended_ = false;
    bool held_ = false;
    int setEnabledCount_ = 0;
    QString threadName_;
};

// An in-memory click tap: create() succeeds while `allowed` is true (Accessibility granted).
class FakeClickTap final : public ClickTap {
public:
    std::shared_ptr<ClickTapPort> create(Callback callback) override;
    double secondsSinceLastKeyDown() const override;

    void setAllowed(bool allowed);
    void setSecondsSinceLastKeyDown(double seconds);
    int createCount() const;
    int successfulCreateCount() const;
    // The port made by the last successful create().
    std::shared_ptr<FakeClickTapPort> lastPort() const;

private:
    mutable std::mutex lock_;
    bool allowed_ = true;
    double secondsSinceKeyDown_ = std::numeric_limits<double>::infinity();
    int createCount_ = 0;
    int successfulCreateCount_ = 0;
    std::shared_ptr<FakeClickTapPort> lastPort_;
};

} // namespace tavirel
