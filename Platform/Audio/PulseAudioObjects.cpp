#include "Platform/Audio/PulseAudioObjects.h"

#include "Platform/Audio/AudioObjectsListeners.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

namespace tavirel {

namespace {

// Device ids start past 0 ("no device") and 1 (the system object).
constexpr AudioObjectID firstDevice = 2;

const AudioObjectPropertyAddress defaultDeviceAddress { AudioObjectConstants::defaultOutputDevice,
    AudioObjectConstants::scopeGlobal, AudioObjectConstants::elementMain };

// What an address names on the server.
enum class Target { none, defaultDevice, sinkVolume, sinkMute };

Target targetOf(AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    if (object == AudioObjectConstants::systemObject && address == defaultDeviceAddress)
        return Target::defaultDevice;
    if (object == AudioObjectConstants::unknownObject || address.scope != AudioObjectConstants::scopeOutput)
        return Target::none;
    if (address.selector == AudioObjectConstants::volumeScalar)
        return Target::sinkVolume;
    if (address.selector == AudioObjectConstants::mute && address.element == AudioObjectConstants::elementMain)
        return Target::sinkMute;
    return Target::none;
}

int32_t statusOfError(int error)
{
    switch (error) {
    case PA_ERR_NOENTITY:
        return AudioObjectStatus::badObject;
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_BADSTATE:
    case PA_ERR_KILLED:
        return AudioObjectStatus::serverUnavailable;
    case PA_ERR_TIMEOUT:
        return AudioObjectStatus::timedOut;
    case PA_ERR_INVALID:
        return AudioObjectStatus::illegalValue;
    default:
        return AudioObjectStatus::operationFailed;
    }
}

// The server's volume as it is: a sink another mixer raised to 150 % reads 1.5.
float scalarOf(pa_volume_t volume)
{
    return float(double(volume) / double(PA_VOLUME_NORM));
}

// Within what the server takes: 0 up to its largest volume (far above any mixer's slider).
pa_volume_t volumeOf(float scalar)
{
    const double largest = double(PA_VOLUME_MAX) / double(PA_VOLUME_NORM);
    return pa_volume_t(std::lround(std::clamp(double(scalar), 0.0, largest) * double(PA_VOLUME_NORM)));
}

// A reply that a libpulse callback fills in on the loop thread while the caller waits.
struct Reply {
    pa_threaded_mainloop* loop = nullptr;
    bool done = false;
    int error = 0;
};

struct SinkReply : Reply {
    bool found = false;
    uint32_t index = 0;
    pa_cvolume volume { };
    bool muted = false;
};

void sinkInfoArrived(pa_context* context, const pa_sink_info* info, int eol, void* userdata)
{
    auto* reply = static_cast<SinkReply*>(userdata);
    if (eol < 0) {
        reply->error = pa_context_errno(context);
        reply->done = true;
    } else if (eol > 0) {
        reply->done = true;
    } else if (info) {
        reply->found = true;
        reply->index = info->index;
        reply->volume = info->volume;
        reply->muted = info->mute != 0;
    }
    pa_threaded_mainloop_signal(reply->loop, 0);
}

void serverInfoArrived(pa_context*, const pa_server_info*, void* userdata)
{
    auto* reply = static_cast<Reply*>(userdata);
    reply->done = true;
    pa_threaded_mainloop_signal(reply->loop, 0);
}

void successArrived(pa_context* context, int success, void* userdata)
{
    auto* reply = static_cast<Reply*>(userdata);
    if (!success)
        reply->error = pa_context_errno(context);
    reply->done = true;
    pa_threaded_mainloop_signal(reply->loop, 0);
}

} // namespace

struct PulseAudioObjects::Impl {
    Impl(Options options, const Uptime& uptime)
        : options(std::move(options))
        , uptime(uptime)
        , listeners(AudioObjectsListeners::create())
    {
    }

    // Everything below the listeners is touched only with the loop's lock held (callers take it; the
    // loop thread holds it while it runs callbacks).
    const Options options;
    const Uptime& uptime;
    const std::shared_ptr<AudioObjectsListeners> listeners;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool wasReady = false; // the current context reached the ready state
    double quietUntil = Uptime::never; // after a timeout, calls fail at once until then
    // What this connection knows of each sink it has asked about, by index. The server's change events
    // mark an entry stale, and only a stale entry is asked for again, so an unchanged sink costs one
    // cheap round trip. The change events that this connection's own writes cause are expected, and
    // leave the entry as written.
    struct SinkState {
        pa_cvolume volume { };
        bool muted = false;
        bool stale = false;
        int ownEvents = 0; // change events still to come for writes made here
    };
    std::map<uint32_t, SinkState> sinks;
    std::optional<uint32_t> defaultSink; // the default sink last reported
    // Device ids of the sinks this connection has named. A sink index means something only to the
    // server run that gave it (a restarted server numbers its sinks anew), so an id is handed out for
    // one connection and never again: an id from an earlier run names no sink rather than whichever
    // sink now has its old index.
    std::map<AudioObjectID, uint32_t> sinkOfDevice;
    std::map<uint32_t, AudioObjectID> deviceOfSink;
    AudioObjectID nextDevice = firstDevice;

    // The id of a sink of this connection, made when it is first named.
    AudioObjectID deviceFor(uint32_t sinkIndex);
    std::optional<uint32_t> sinkOf(AudioObjectID device) const;

    bool connect();
    void dropContext();
    void connectionEnded();
    void notifyDefaultDeviceChanged() { listeners->postChange(AudioObjectConstants::systemObject, defaultDeviceAddress); }

    static void stateChanged(pa_context* context, void* userdata);
    static void eventArrived(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* userdata);
};

// One public call: holds the loop's lock for its whole length and bounds every wait in it by one
// deadline, armed at the first wait.
class PulseAudioObjects::Call {
public:
    explicit Call(Impl& impl)
        : impl_(impl)
    {
        pa_threaded_mainloop_lock(impl_.loop);
    }

    ~Call()
    {
        if (timer_) {
            pa_mainloop_api* api = pa_threaded_mainloop_get_api(impl_.loop);
            api->time_free(timer_);
        }
        pa_threaded_mainloop_unlock(impl_.loop);
    }

    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // A ready connection, made now if there is none: ok, serverUnavailable or timedOut.
    int32_t connect();
    // The sink's volume, mute and index; asks the server (by index, or by name when `name` is given)
    // and keeps the answer.
    int32_t querySink(uint32_t index, SinkReply& reply, const char* name = nullptr);
    // Waits for an operation whose reply sets `reply.done`.
    int32_t await(pa_operation* operation, const Reply& reply);
    enum class Need {
        channels, // what never changes for a sink: any entry will do
        current, // the server's state now
    };
    // The state of the device's sink (its index in `index`), asked from the server only when what is
    // known does not meet `need`; null with a status when it cannot be had. A device of an earlier
    // connection is badObject.
    const Impl::SinkState* sink(AudioObjectID device, Need need, int32_t& status, uint32_t* index = nullptr);

private:
    void waitOnce();
    void timedOut();
    static void timerFired(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata);

    Impl& impl_;
    pa_time_event* timer_ = nullptr;
    bool expired_ = false;
};

void PulseAudioObjects::Call::timerFired(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
{
    auto* call = static_cast<Call*>(userdata);
    call->expired_ = true;
    pa_threaded_mainloop_signal(call->impl_.loop, 0);
}

void PulseAudioObjects::Call::waitOnce()
{
    if (!timer_) {
        // Only ever called with a context: connecting or waiting for a reply.
        const pa_usec_t budget = pa_usec_t(std::max(0.0, impl_.options.callTimeout) * double(PA_USEC_PER_SEC));
        timer_ = pa_context_rttime_new(impl_.context, pa_rtclock_now() + budget, &Call::timerFired, this);
    }
    if (!expired_)
        pa_threaded_mainloop_wait(impl_.loop);
}

void PulseAudioObjects::Call::timedOut()
{
    // A server that does not answer in time is treated as gone for a while, so that callers polling it
    // are not held up once per call.
    impl_.dropContext();
    impl_.quietUntil = impl_.uptime.now() + impl_.options.retryDelay;
}

int32_t PulseAudioObjects::Call::connect()
{
    if (impl_.context) {
        const pa_context_state_t state = pa_context_get_state(impl_.context);
        if (state == PA_CONTEXT_READY)
            return AudioObjectStatus::ok;
        if (!PA_CONTEXT_IS_GOOD(state))
            impl_.dropContext();
    }
    if (!impl_.context) {
        if (impl_.uptime.now() < impl_.quietUntil)
            return AudioObjectStatus::serverUnavailable;
        if (!impl_.connect())
            return AudioObjectStatus::serverUnavailable;
    }
    for (;;) {
        if (!impl_.context)
            return AudioObjectStatus::serverUnavailable; // another call gave up on it while this one waited
        const pa_context_state_t state = pa_context_get_state(impl_.context);
        if (state == PA_CONTEXT_READY)
            return AudioObjectStatus::ok;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            impl_.dropContext();
            return AudioObjectStatus::serverUnavailable;
        }
        if (expired_) {
            timedOut();
            return AudioObjectStatus::timedOut;
        }
        waitOnce();
    }
}

int32_t PulseAudioObjects::Call::await(pa_operation* operation, const Reply& reply)
{
    if (!operation)
        return statusOfError(pa_context_errno(impl_.context));
    while (!reply.done && pa_operation_get_state(operation) == PA_OPERATION_RUNNING
        && PA_CONTEXT_IS_GOOD(pa_context_get_state(impl_.context))) {
        if (expired_) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
            timedOut();
            return AudioObjectStatus::timedOut;
        }
        waitOnce();
    }
    if (!reply.done)
        pa_operation_cancel(operation); // the connection ended under it; no reply will come
    pa_operation_unref(operation);
    // Another call may have dropped the connection while this one waited (the reply can have come in
    // just before): nothing after this may use a context that is gone.
    if (!reply.done || !impl_.context)
        return AudioObjectStatus::serverUnavailable;
    return reply.error ? statusOfError(reply.error) : AudioObjectStatus::ok;
}

int32_t PulseAudioObjects::Call::querySink(uint32_t index, SinkReply& reply, const char* name)
{
    reply.loop = impl_.loop;
    pa_operation* operation = name ? pa_context_get_sink_info_by_name(impl_.context, name, sinkInfoArrived, &reply)
                                   : pa_context_get_sink_info_by_index(impl_.context, index, sinkInfoArrived, &reply);
    const int32_t status = await(operation, reply);
    if (status != AudioObjectStatus::ok)
        return status;
    if (!reply.found)
        return AudioObjectStatus::badObject;
    impl_.sinks[reply.index] = { reply.volume, reply.muted, false };
    return AudioObjectStatus::ok;
}

const PulseAudioObjects::Impl::SinkState* PulseAudioObjects::Call::sink(AudioObjectID device, Need need,
    int32_t& status, uint32_t* indexOut)
{
    status = AudioObjectStatus::ok;
    std::optional<uint32_t> known = impl_.sinkOf(device);
    if (need != Need::channels || !known || !impl_.sinks.count(*known)) {
        // Connecting may end the connection the device belonged to: its id is looked up after.
        status = connect();
        if (status != AudioObjectStatus::ok)
            return nullptr;
        known = impl_.sinkOf(device);
        if (!known) {
            status = AudioObjectStatus::badObject;
            return nullptr;
        }
    }
    const uint32_t index = *known;
    if (indexOut)
        *indexOut = index;
    if (status == AudioObjectStatus::ok && need == Need::current) {
        // The server answers in order and sends its change events ahead of later answers: once this
        // answer is in, every change made before the call has marked its sink stale, and every event
        // expected for an earlier write has come.
        Reply barrier;
        barrier.loop = impl_.loop;
        status = await(pa_context_get_server_info(impl_.context, serverInfoArrived, &barrier), barrier);
        auto found = impl_.sinks.find(index);
        if (status == AudioObjectStatus::ok && found != impl_.sinks.end() && found->second.ownEvents > 0) {
            found->second.ownEvents = 0; // an expected event did not come: trust nothing known
            found->second.stale = true;
        }
    }
    if (status != AudioObjectStatus::ok)
        return nullptr;
    auto found = impl_.sinks.find(index);
    if (found != impl_.sinks.end() && !(need == Need::current && found->second.stale))
        return &found->second;
    SinkReply reply;
    status = querySink(index, reply);
    return status == AudioObjectStatus::ok ? &impl_.sinks[index] : nullptr;
}

bool PulseAudioObjects::Impl::connect()
{
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tavirel");
    if (!context)
        return false;
    wasReady = false;
    pa_context_set_state_callback(context, &Impl::stateChanged, this);
    pa_context_set_subscribe_callback(context, &Impl::eventArrived, this);
    const char* server = options.server.empty() ? nullptr : options.server.c_str();
    if (pa_context_connect(context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContext();
        return false;
    }
    return true;
}

void PulseAudioObjects::Impl::dropContext()
{
    if (!context)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
    if (wasReady)
        connectionEnded();
}

AudioObjectID PulseAudioObjects::Impl::deviceFor(uint32_t sinkIndex)
{
    const auto found = deviceOfSink.find(sinkIndex);
    if (found != deviceOfSink.end())
        return found->second;
    const AudioObjectID device = nextDevice;
    // Four billion sinks later the ids start over, past the two that are never a device.
    nextDevice = nextDevice == std::numeric_limits<AudioObjectID>::max() ? firstDevice : nextDevice + 1;
    deviceOfSink[sinkIndex] = device;
    sinkOfDevice[device] = sinkIndex;
    return device;
}

std::optional<uint32_t> PulseAudioObjects::Impl::sinkOf(AudioObjectID device) const
{
    const auto found = sinkOfDevice.find(device);
    if (found == sinkOfDevice.end())
        return std::nullopt;
    return found->second;
}

void PulseAudioObjects::Impl::connectionEnded()
{
    // Sink indices belong to one server run; whatever the default device was, it is gone with it, and
    // so is every device id handed out for it.
    wasReady = false;
    sinks.clear();
    sinkOfDevice.clear();
    deviceOfSink.clear();
    defaultSink.reset();
    notifyDefaultDeviceChanged();
}

void PulseAudioObjects::Impl::stateChanged(pa_context* context, void* userdata)
{
    auto* impl = static_cast<Impl*>(userdata);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        impl->wasReady = true;
        const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK);
        if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(operation);
    } else if (!PA_CONTEXT_IS_GOOD(state) && impl->wasReady) {
        impl->connectionEnded();
    }
    pa_threaded_mainloop_signal(impl->loop, 0);
}

void PulseAudioObjects::Impl::eventArrived(pa_context*, pa_subscription_event_type_t type, uint32_t index,
    void* userdata)
{
    auto* impl = static_cast<Impl*>(userdata);
    const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        // The server's defaults changed, the default sink among them.
        impl->notifyDefaultDeviceChanged();
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
        auto found = impl->sinks.find(index);
        if (found != impl->sinks.end()) {
            if (found->second.ownEvents > 0)
                --found->second.ownEvents;
            else
                found->second.stale = true;
        }
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        impl->sinks.erase(index);
        if (impl->defaultSink == index) {
            impl->defaultSink.reset();
            impl->notifyDefaultDeviceChanged();
        }
    }
}

PulseAudioObjects::PulseAudioObjects()
    : PulseAudioObjects(Options { }, Uptime::system())
{
}

PulseAudioObjects::PulseAudioObjects(Options options, const Uptime& uptime)
    : impl_(std::make_unique<Impl>(std::move(options), uptime))
{
    impl_->loop = pa_threaded_mainloop_new();
    if (impl_->loop) {
        pa_threaded_mainloop_set_name(impl_->loop, "tavirel-pulse");
        if (pa_threaded_mainloop_start(impl_->loop) < 0) {
            pa_threaded_mainloop_free(impl_->loop);
            impl_->loop = nullptr;
        }
    }
}

PulseAudioObjects::~PulseAudioObjects()
{
    if (!impl_->loop)
        return;
    pa_threaded_mainloop_lock(impl_->loop);
    impl_->dropContext();
    pa_threaded_mainloop_unlock(impl_->loop);
    pa_threaded_mainloop_stop(impl_->loop);
    pa_threaded_mainloop_free(impl_->loop);
}

bool PulseAudioObjects::hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address)
{
    const Target target = targetOf(object, address);
    if (target == Target::none || target == Target::defaultDevice || !impl_->loop)
        return target == Target::defaultDevice;
    Call call(*impl_);
    int32_t status = AudioObjectStatus::ok;
    const Impl::SinkState* sink = call.sink(object, Call::Need::channels, status);
    // Only a sink that is there can be said to lack a property. For a sink that went away, or a server
    // that cannot be asked, the read or write that follows reports what went wrong.
    if (!sink)
        return true;
    return target == Target::sinkMute || address.element <= sink->volume.channels;
}

int32_t PulseAudioObjects::isPropertySettable(AudioObjectID object, const AudioObjectPropertyAddress& address,
    bool& settable)
{
    settable = false;
    const Target target = targetOf(object, address);
    if (target == Target::none)
        return AudioObjectStatus::unknownProperty;
    if (target == Target::defaultDevice)
        return AudioObjectStatus::ok;
    if (!impl_->loop)
        return AudioObjectStatus::serverUnavailable;
    Call call(*impl_);
    int32_t status = AudioObjectStatus::ok;
    const Impl::SinkState* sink = call.sink(object, Call::Need::channels, status);
    if (!sink)
        return status;
    if (target == Target::sinkVolume && address.element > sink->volume.channels)
        return AudioObjectStatus::unknownProperty;
    settable = true;
    return AudioObjectStatus::ok;
}

int32_t PulseAudioObjects::getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
    uint32_t& dataSize, void* data)
{
    const Target target = targetOf(object, address);
    if (target == Target::none)
        return AudioObjectStatus::unknownProperty;
    if (dataSize != AudioObjectConstants::propertySize || !data)
        return AudioObjectStatus::badPropertySize;
    if (!impl_->loop)
        return AudioObjectStatus::serverUnavailable;
    Call call(*impl_);
    int32_t status = AudioObjectStatus::ok;
    uint32_t bits = 0;
    if (target == Target::defaultDevice) {
        SinkReply reply;
        status = call.connect();
        if (status == AudioObjectStatus::ok)
            status = call.querySink(0, reply, "@DEFAULT_SINK@");
        if (status != AudioObjectStatus::ok && status != AudioObjectStatus::badObject)
            return status;
        // No sink at all reads as device 0.
        impl_->defaultSink = status == AudioObjectStatus::ok ? std::optional<uint32_t>(reply.index) : std::nullopt;
        bits = status == AudioObjectStatus::ok ? impl_->deviceFor(reply.index) : AudioObjectConstants::unknownObject;
    } else {
        const Impl::SinkState* sink = call.sink(object, Call::Need::current, status);
        if (!sink)
            return status;
        if (target == Target::sinkMute) {
            bits = sink->muted ? 1 : 0;
        } else {
            if (address.element > sink->volume.channels)
                return AudioObjectStatus::unknownProperty;
            const float scalar = scalarOf(address.element == AudioObjectConstants::elementMain
                    ? pa_cvolume_max(&sink->volume)
                    : sink->volume.values[address.element - 1]);
            std::memcpy(&bits, &scalar, AudioObjectConstants::propertySize);
        }
    }
    std::memcpy(data, &bits, AudioObjectConstants::propertySize);
    return AudioObjectStatus::ok;
}

int32_t PulseAudioObjects::setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
    uint32_t dataSize, const void* data)
{
    const Target target = targetOf(object, address);
    if (target == Target::none)
        return AudioObjectStatus::unknownProperty;
    if (target == Target::defaultDevice)
        return AudioObjectStatus::notSettable;
    if (dataSize != AudioObjectConstants::propertySize || !data)
        return AudioObjectStatus::badPropertySize;
    if (!impl_->loop)
        return AudioObjectStatus::serverUnavailable;
    float scalar = 0;
    uint32_t muted = 0;
    std::memcpy(target == Target::sinkVolume ? static_cast<void*>(&scalar) : static_cast<void*>(&muted), data,
        AudioObjectConstants::propertySize);
    if (target == Target::sinkVolume && std::isnan(scalar))
        return AudioObjectStatus::illegalValue;

    Call call(*impl_);
    int32_t status = AudioObjectStatus::ok;
    // A write starts from the sink's state now: the server keeps a volume per channel, and the other
    // channels (or the balance) may have been changed by another program.
    uint32_t sinkIndex = 0;
    const Impl::SinkState* sink = call.sink(object, Call::Need::current, status, &sinkIndex);
    if (!sink)
        return status;
    Impl::SinkState written = *sink;
    if (target == Target::sinkMute) {
        written.muted = muted != 0;
    } else {
        if (address.element > written.volume.channels)
            return AudioObjectStatus::unknownProperty;
        const pa_volume_t level = volumeOf(scalar);
        if (address.element != AudioObjectConstants::elementMain)
            written.volume.values[address.element - 1] = level;
        else if (pa_cvolume_max(&written.volume) == PA_VOLUME_MUTED)
            pa_cvolume_set(&written.volume, written.volume.channels, level); // no balance to keep
        else
            pa_cvolume_scale(&written.volume, level);
    }
    // The server reports a change only when something changed.
    const bool changes = written.muted != sink->muted || !pa_cvolume_equal(&written.volume, &sink->volume);
    if (changes)
        ++impl_->sinks[sinkIndex].ownEvents;

    Reply done;
    done.loop = impl_->loop;
    pa_operation* operation = target == Target::sinkMute
        ? pa_context_set_sink_mute_by_index(impl_->context, sinkIndex, written.muted, successArrived, &done)
        : pa_context_set_sink_volume_by_index(impl_->context, sinkIndex, &written.volume, successArrived, &done);
    status = call.await(operation, done);
    auto known = impl_->sinks.find(sinkIndex);
    if (known != impl_->sinks.end()) {
        if (status == AudioObjectStatus::ok) {
            known->second.volume = written.volume;
            known->second.muted = written.muted;
        } else {
            known->second.ownEvents = 0; // what the server made of a failed write is unknown
            known->second.stale = true;
        }
    }
    return status;
}

int32_t PulseAudioObjects::addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
    AudioObjectPropertyListenerBlock listener)
{
    // Only the default device is watched; the connection's subscription serves every listener.
    if (targetOf(object, address) != Target::defaultDevice)
        return AudioObjectStatus::unknownProperty;
    impl_->listeners->add(object, address, std::move(listener));
    return AudioObjectStatus::ok;
}

int32_t PulseAudioObjects::removePropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
    const AudioObjectPropertyListenerBlock& listener)
{
    return impl_->listeners->remove(object, address, listener) ? AudioObjectStatus::ok
                                                               : AudioObjectStatus::operationFailed;
}

} // namespace tavirel
