#pragma once

#include "Platform/Audio/AudioObjects.h"
#include "Platform/Time/Uptime.h"

#include <memory>
#include <string>

namespace tavirel {

// Audio objects on a PulseAudio server (or a server that speaks its protocol), through libpulse with
// a threaded main loop.
//
// - The system object (1) has the default-output-device property: the id of the server's default
//   sink (0 when there is no sink). Ids start at 2 and name one sink of one connection: the first time
//   a connection names a sink it gets the next unused id. A server that restarted numbers its sinks
//   anew, so the ids of the earlier connection are never handed out again and answer badObject; the
//   caller asks for the default device again instead of reaching whichever sink now has the old index.
// - A device has the volume scalar in the output scope on element 0 (the whole sink: its loudest
//   channel; writing it scales every channel, keeping the balance) and on elements 1…n (its channels in
//   order), and mute on element 0. Volume and mute are settable; the default device is not. Only a
//   sink that is there lacks a property: for a device id that names no sink (it went away) or when
//   the server cannot be asked, hasProperty answers true and the read or write reports the status.
// - The scalar is linear in PulseAudio's volume: 1.0 is 100 %, the full level the desktop's volume
//   slider shows, and a volume above it reads as it is (a mixer's 150 % reads 1.5). Writes are limited
//   to what the server takes, 0 up to PA_VOLUME_MAX (not a number is refused with illegalValue); how
//   far the program itself raises the output is the volume service's business.
// - The default-device listener fires on the server's change events (the default sink changed), when
//   the default sink goes away, and when the connection to the server ends.
//
// The connection keeps what it last learnt of each sink and follows the server's change events, so a
// read of an unchanged sink costs one small round trip (which also makes sure every change made before
// the call has been reported) and a write one more; a sink that changed is asked for again.
//
// Every call is bounded by `callTimeout`, connecting included, so a server that hangs never blocks the
// calling thread for longer; after such a timeout the connection is dropped and calls fail at once
// with serverUnavailable for `retryDelay`. A connection that failed or ended (the server went away)
// is made again on the next call, so a restarted server is picked up without restarting the program.
// The client never starts a server of its own.
class PulseAudioObjects final : public AudioObjects {
public:
    struct Options {
        std::string server; // empty: the session's server ($PULSE_SERVER, the runtime folder, …)
        double callTimeout = 0.5; // seconds
        double retryDelay = 2.0; // seconds
    };

    PulseAudioObjects();
    explicit PulseAudioObjects(Options options, const Uptime& uptime);
    ~PulseAudioObjects() override;
    PulseAudioObjects(const PulseAudioObjects&) = delete;
    PulseAudioObjects& operator=(const PulseAudioObjects&) = delete;

    bool hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) override;
    int32_t isPropertySettable(AudioObjectID object, const AudioObjectPropertyAddress& address, bool& settable) override;
    int32_t getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t& dataSize,
        void* data) override;
    int32_t setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t dataSize,
        const void* data) override;
    int32_t addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
        AudioObjectPropertyListenerBlock listener) override;
    int32_t removePropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
        const AudioObjectPropertyListenerBlock& listener) override;

private:
    struct Impl;
    class Call;
    std::unique_ptr<Impl> impl_;
};

} // namespace tavirel
