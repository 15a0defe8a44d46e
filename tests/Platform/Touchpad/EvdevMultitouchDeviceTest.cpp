/*
 * Runs an EvdevMultitouchDevice against a PipeSource, with a SharedUptime the test moves. The test
 * writes events into a nonblocking pipe and sets the full device state under a shared lock. The
 * fixture records every frame the device calls back with, along with its time and calling thread,
 * and waitForFrames blocks until enough have arrived. The tests check that reading starts from the
 * full state on a separate thread, rebuilds after SYN_DROPPED, lifts contacts when the write end
 * closes, and delivers nothing after stop or after the callback is unregistered.
 */
#include "Platform/Touchpad/EvdevMultitouchDevice.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace tavirel;

namespace {

// Five slots and a 1216 by 680 surface at 12 units per mm, the same shape the decoder tests use.
EvdevTouchpadAxes deviceAxes()
{
    EvdevTouchpadAxes axes;
    axes.slot = { true, 0, 4, 0 };
    axes.positionX = { true, 0, 1216, 12 };
    axes.positionY = { true, 0, 680, 12 };
    return axes;
}

// An uptime the test moves while the reader thread reads it.
class SharedUptime final : public Uptime {
public:
    explicit SharedUptime(double start)
        : now_(start)
    {
    }
    double now() const override { return now_.load(); }
    void set(double seconds) { now_.store(seconds); }

private:
    std::atomic<double> now_;
};

struct SharedState {
    std::mutex lock;
    std::vector<EvdevEvent> deviceState; // what the "device" reports when asked for its state
};

// Events written into a pipe as EvdevEvent records; a SYN_DROPPED record stands for lost events.
class PipeSource final : public EvdevEventSource {
public:
    PipeSource(int readFd, std::shared_ptr<SharedState> state)
        : fd_(readFd)
        , state_(std::move(state))
    {
    }
    ~PipeSource() override { close(fd_); }

    int fd() const override { return fd_; }
    const EvdevTouchpadAxes& axes() const override { return axes_; }
    Read next(EvdevEvent& event) override
    {
        // Each read takes one whole EvdevEvent record, and a short read is treated as the device
        // being gone.
        const ssize_t n = read(fd_, &event, sizeof event);
        if (n < 0)
            return errno == EAGAIN ? Read::again : Read::gone;
        if (n == 0)
            return Read::again; // end of the pipe; the hang-up ends the reader
        if (n != static_cast<ssize_t>(sizeof event))
            return Read::gone;
        // A SYN_DROPPED record is reported as lost events rather than as an ordinary event.
        return event.type == EV_SYN && event.code == SYN_DROPPED ? Read::dropped : Read::event;
    }
    void appendCurrentState(std::vector<EvdevEvent>& events, double time) override
    {
        // The lock is held because the test may replace the state while the reader thread copies
        // it; each copied event gets the time the caller passes.
        std::lock_guard lock(state_->lock);
        for (auto event : state_->deviceState) {
            event.time = time;
            events.push_back(event);
        }
    }

private:
    int fd_;
    std::shared_ptr<SharedState> state_;
    EvdevTouchpadAxes axes_ = deviceAxes();
};

struct Frame {
    std::vector<TrackpadContact> contacts;
    double time;
    std::thread::id thread;
};

class EvdevMultitouchDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int fds[2];
        // Nonblocking, so an empty pipe reads as EAGAIN instead of blocking the reader.
        ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        writeFd_ = fds[1];
        state_ = std::make_shared<SharedState>();
        device_ = std::make_unique<EvdevMultitouchDevice>(std::make_unique<PipeSource>(fds[0], state_), uptime_);
        // The callback runs on the reader thread, so it records under lock_ and wakes
        // waitForFrames.
        device_->registerContactFrameCallback([this](std::span<const TrackpadContact> contacts, double time) {
            std::lock_guard lock(lock_);
            frames_.push_back({ { contacts.begin(), contacts.end() }, time, std::this_thread::get_id() });
            arrived_.notify_all();
        });
    }

    void TearDown() override
    {
        device_.reset();
        if (writeFd_ >= 0)
            close(writeFd_);
    }

    void setDeviceState(std::vector<EvdevEvent> events)
    {
        std::lock_guard lock(state_->lock);
        state_->deviceState = std::move(events);
    }

    void send(std::initializer_list<EvdevEvent> events)
    {
        for (const auto& event : events)
            ASSERT_EQ(write(writeFd_, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }

    void unplug()
    {
        // Closing the write end hangs up the pipe, which the device treats as the touchpad going
        // away.
        close(writeFd_);
        writeFd_ = -1;
    }

    // Waits (bounded) until `count` frames have arrived and returns them.
    std::vector<Frame> waitForFrames(size_t count)
    {
        std::unique_lock lock(lock_);
        // Returns after ten seconds even if fewer frames came, so a failure shows as a short list
        // instead of a hang.
        arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return frames_.size() >= count; });
        return frames_;
    }

    size_t frameCount()
    {
        std::lock_guard lock(lock_);
        return frames_.size();
    }

    SharedUptime uptime_ { 500.0 };
    int writeFd_ = -1;
    std::shared_ptr<SharedState> state_;
    std::unique_ptr<EvdevMultitouchDevice> device_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<Frame> frames_;
};

EvdevEvent absolute(uint16_t code, int32_t value, double time = 0)
{
    return { time, EV_ABS, code, value };
}

EvdevEvent report(double time)
{
    return { time, EV_SYN, SYN_REPORT, 0 };
}

} // namespace

TEST_F(EvdevMultitouchDeviceTest, ReadsOnItsOwnThreadFromTheFullStateAndLiftsWhenTheDeviceGoes)
{
    // A finger already rests on the pad when reading starts.
    setDeviceState(
        { absolute(ABS_MT_SLOT, 0), absolute(ABS_MT_TRACKING_ID, 5), absolute(ABS_MT_POSITION_X, 608), absolute(ABS_MT_POSITION_Y, 340) });
    ASSERT_EQ(device_->start(), 0);
    EXPECT_EQ(device_->start(), 0); // already reading

    auto frames = waitForFrames(1);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].contacts.size(), 1u);
    EXPECT_EQ(frames[0].contacts[0].id, 5);
    EXPECT_FLOAT_EQ(frames[0].contacts[0].x, 0.5f);
    // The first frame comes from the full state and is stamped with the uptime of 500, since no
    // event carried a time.
    EXPECT_DOUBLE_EQ(frames[0].time, 500.0);
    EXPECT_NE(frames[0].thread, std::this_thread::get_id());

    send({ absolute(ABS_MT_POSITION_X, 912, 501.0), report(501.0) });
    frames = waitForFrames(2);
    ASSERT_EQ(frames.size(), 2u);
    // 912 / 1216 = 0.75.
    EXPECT_FLOAT_EQ(frames[1].contacts.at(0).x, 0.75f);
    EXPECT_DOUBLE_EQ(frames[1].time, 501.0);

    // The device disappears mid-touch: one empty frame, then the reader ends by itself.
    uptime_.set(502.0);
    // The uptime moved to 502 before the unplug, so the lift frame carries that time.
    unplug();
    frames = waitForFrames(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[2].contacts.empty());
    EXPECT_DOUBLE_EQ(frames[2].time, 502.0);
    // stop succeeds after the reader has ended by itself, and no frame follows the lift.
    EXPECT_EQ(device_->stop(), 0);
    EXPECT_EQ(frameCount(), 3u);
}

TEST_F(EvdevMultitouchDeviceTest, RebuildsTheStateAfterLostEvents)
{
    setDeviceState({ absolute(ABS_MT_SLOT, 0), absolute(ABS_MT_TRACKING_ID, 5) });
    ASSERT_EQ(device_->start(), 0);
    waitForFrames(1);

    // Events were lost meanwhile: the finger lifted and another touched slot 3.
    setDeviceState({ absolute(ABS_MT_SLOT, 0), absolute(ABS_MT_TRACKING_ID, -1), absolute(ABS_MT_SLOT, 3), absolute(ABS_MT_TRACKING_ID, 9),
        absolute(ABS_MT_POSITION_Y, 680) });
    // The position belongs to the frame broken by the drop and never appears.
    send({ absolute(ABS_MT_POSITION_X, 1, 7.0), { 7.0, EV_SYN, SYN_DROPPED, 0 } });
    const auto frames = waitForFrames(2);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[1].contacts.size(), 1u);
    EXPECT_EQ(frames[1].contacts[0].id, 9);
    // Slot 3 at y 680 is the bottom edge once y is flipped; the frame carries the time 7.0 from
    // the sent records rather than the uptime of 500.
    EXPECT_FLOAT_EQ(frames[1].contacts[0].y, 0.0f);
    EXPECT_DOUBLE_EQ(frames[1].time, 7.0);
}

TEST_F(EvdevMultitouchDeviceTest, StoppedOrUnregisteredDeliversNothingAndCanStartAgain)
{
    setDeviceState({ absolute(ABS_MT_SLOT, 0), absolute(ABS_MT_TRACKING_ID, 5) });
    ASSERT_EQ(device_->start(), 0);
    waitForFrames(1);
    EXPECT_EQ(device_->stop(), 0);
    EXPECT_EQ(device_->stop(), 0);

    // Written while stopped: read after the restart, which first takes the full state again.
    send({ absolute(ABS_MT_POSITION_X, 304, 3.0), report(3.0) });
    ASSERT_EQ(device_->start(), 0);
    // The three frames are the first start's state, the restart's state, then the report written
    // while stopped.
    auto frames = waitForFrames(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].contacts.at(0).id, 5);
    // 304 / 1216 = 0.25.
    EXPECT_FLOAT_EQ(frames[2].contacts.at(0).x, 0.25f);

    device_->unregisterContactFrameCallback();
    send({ absolute(ABS_MT_POSITION_X, 400, 4.0), report(4.0) });
    unplug(); // the reader ends after reading everything
    EXPECT_EQ(device_->stop(), 0);
    // Neither the position update nor the lift from the unplug reaches the removed callback.
    EXPECT_EQ(frameCount(), 3u);
}
