/*
 * Runs one touchpad's reader thread. start() creates an eventfd and a thread that polls it
 * together with the source's descriptor. The thread feeds every read event to the decoder and
 * hands each completed frame to the current callback. The decoder is rebuilt from the source's
 * full state at the start and after lost events. stop(), which the destructor also runs, signals
 * the eventfd and joins. The callback pointer is the only state both threads touch, and it is read
 * or swapped only under callbackLock_.
 */
#include "Platform/Touchpad/EvdevMultitouchDevice.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tavirel {

EvdevMultitouchDevice::EvdevMultitouchDevice(std::unique_ptr<EvdevEventSource> source, const Uptime& uptime)
    : source_(std::move(source))
    , uptime_(uptime)
    , decoder_(source_->axes())
{
}

EvdevMultitouchDevice::~EvdevMultitouchDevice()
{
    stop();
}

void EvdevMultitouchDevice::registerContactFrameCallback(FrameCallback callback)
{
    auto shared = std::make_shared<const FrameCallback>(std::move(callback));
    std::lock_guard lock(callbackLock_);
    callback_ = std::move(shared);
}

void EvdevMultitouchDevice::unregisterContactFrameCallback()
{
    std::shared_ptr<const FrameCallback> released;
    std::lock_guard lock(callbackLock_);
    released.swap(callback_); // destroyed after the lock is let go
}

int EvdevMultitouchDevice::start()
{
    // stopFd_ stays set from here until stop(), so a second start() returns 0 without creating a
    // second thread.
    if (stopFd_ >= 0)
        return 0;
    if (reader_.joinable()) // a reader that ended on its own (device gone)
        reader_.join();
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0)
        return -errno;
    const int stopFd = stopFd_;
    try {
        // The thread gets the descriptor by value because stopFd_ belongs to the main thread.
        reader_ = std::thread([this, stopFd] { run(stopFd); });
    } catch (const std::system_error& error) {
        close(stopFd_);
        stopFd_ = -1;
        return -error.code().value();
    }
    return 0;
}

int EvdevMultitouchDevice::stop()
{
    if (stopFd_ < 0)
        return 0;
    const uint64_t one = 1;
    // The eventfd turning readable wakes the reader's poll(). The descriptor is closed only after
    // the join, so the reader never polls a closed descriptor.
    const ssize_t written = write(stopFd_, &one, sizeof one);
    (void)written; // an eventfd write of 1 cannot fail short of overflow
    if (reader_.joinable())
        reader_.join();
    close(stopFd_);
    stopFd_ = -1;
    return 0;
}

void EvdevMultitouchDevice::run(int stopFd)
{
    pthread_setname_np(pthread_self(), "tavirel-touch");

    // Fingers already down when reading starts send nothing until they move, so begin from the full state.
    resync(uptime_.now());

    pollfd fds[2] = { { source_->fd(), POLLIN, 0 }, { stopFd, POLLIN, 0 } };
    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        // A signal interrupting poll() makes it retry; any other poll error ends reading as if the
        // device had gone.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            return; // stop(): end without delivering anything more

        bool gone = false;
        for (bool reading = true; reading;) {
            EvdevEvent event;
            switch (source_->next(event)) {
            case EvdevEventSource::Read::event:
                if (decoder_.feed(event))
                    deliverFrame();
                break;
            case EvdevEventSource::Read::dropped:
                // Events were lost, so the decoder's contacts may be stale; the whole state is
                // read back and timed at the drop.
                resync(event.time);
                break;
            case EvdevEventSource::Read::again:
                reading = false;
                break;
            case EvdevEventSource::Read::gone:
                reading = false;
                gone = true;
                break;
            }
        }
        if (gone || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
            break;
    }
    // The device went away: whoever follows the frames must see the fingers lift.
    if (decoder_.endOfStream(uptime_.now()))
        deliverFrame();
}

void EvdevMultitouchDevice::resync(double time)
{
    decoder_.clear();
    state_.clear();
    source_->appendCurrentState(state_, time);
    for (const EvdevEvent& event : state_)
        decoder_.feed(event);
    // The replayed state has no report of its own; this SYN_REPORT closes it so the decoder can
    // yield a frame.
    if (decoder_.feed(EvdevEvent { time, EV_SYN, SYN_REPORT, 0 }))
        deliverFrame();
}

void EvdevMultitouchDevice::deliverFrame()
{
    std::shared_ptr<const FrameCallback> callback;
    {
        std::lock_guard lock(callbackLock_);
        // The copy keeps the callback alive through the call if it is unregistered meanwhile.
        // Calling outside the lock lets the callback re-register or unregister without deadlock.
        callback = callback_;
    }
    if (callback && *callback)
        (*callback)(decoder_.frame(), decoder_.frameTime());
}

} // namespace tavirel
