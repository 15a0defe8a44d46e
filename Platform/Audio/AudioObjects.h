#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tavirel {

// The audio-object property interface the volume service is written against: objects (the system
// object and output devices) carry properties addressed by (selector, scope, element); calls answer
// with a status, 0 for success and a negative AudioObjectStatus otherwise.
using AudioObjectID = uint32_t;

struct AudioObjectPropertyAddress {
    uint32_t selector = 0;
    uint32_t scope = 0;
    uint32_t element = 0;

    friend bool operator==(const AudioObjectPropertyAddress&, const AudioObjectPropertyAddress&) = default;
};

// A four-character code as a number, first character in the high byte.
constexpr uint32_t audioFourCharCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

namespace AudioObjectConstants {
// The object that owns the default-output-device property.
inline constexpr AudioObjectID systemObject = 1;
// Device id 0 means "no device".
inline constexpr AudioObjectID unknownObject = 0;
// The default output device (system object, global scope, main element), an AudioObjectID.
inline constexpr uint32_t defaultOutputDevice = audioFourCharCode("dOut");
inline constexpr uint32_t scopeGlobal = audioFourCharCode("glob");
inline constexpr uint32_t scopeOutput = audioFourCharCode("outp");
// Volume as a 32-bit float scalar: 0 silent, 1 full (100 %); a device may stand above 1.
inline constexpr uint32_t volumeScalar = audioFourCharCode("volm");
// Mute as an unsigned 32-bit 0 or 1.
inline constexpr uint32_t mute = audioFourCharCode("mute");
// The main element: the whole device. Elements 1, 2, … are its channels in order.
inline constexpr uint32_t elementMain = 0;
// Every property value is four bytes: a 32-bit float scalar, a 32-bit mute flag or a device id.
inline constexpr uint32_t propertySize = 4;
} // namespace AudioObjectConstants

namespace AudioObjectStatus {
inline constexpr int32_t ok = 0;
// The object does not have the property at that address.
inline constexpr int32_t unknownProperty = -1;
// No such object (a device that went away).
inline constexpr int32_t badObject = -2;
// The property cannot be written.
inline constexpr int32_t notSettable = -3;
// The data size is not the property's size (every property here holds 4 bytes).
inline constexpr int32_t badPropertySize = -4;
// The sound server cannot be reached.
inline constexpr int32_t serverUnavailable = -5;
// The sound server did not answer within the time a call may take.
inline constexpr int32_t timedOut = -6;
// The sound server refused or failed the request.
inline constexpr int32_t operationFailed = -7;
// The value written is out of the property's range or not a number.
inline constexpr int32_t illegalValue = -8;
} // namespace AudioObjectStatus

// Called with the addresses that changed. A listener is identified by its block (pointer identity),
// as registering and removing it both name the same block.
using AudioObjectPropertyListener = std::function<void(uint32_t count, const AudioObjectPropertyAddress* addresses)>;
using AudioObjectPropertyListenerBlock = std::shared_ptr<const AudioObjectPropertyListener>;

// Callable from any thread except a listener's own delivery. Listener calls always arrive on the main
// thread through MainQueue::post, never on a thread of the implementation.
class AudioObjects {
public:
    virtual ~AudioObjects() = default;

    virtual bool hasProperty(AudioObjectID object, const AudioObjectPropertyAddress& address) = 0;
    // Status, and in `settable` whether the property can be written (false unless the status is 0).
    virtual int32_t isPropertySettable(AudioObjectID object, const AudioObjectPropertyAddress& address, bool& settable) = 0;
    // Reads `dataSize` bytes into `data`; on success `dataSize` holds the bytes written.
    virtual int32_t getPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t& dataSize,
        void* data) = 0;
    virtual int32_t setPropertyData(AudioObjectID object, const AudioObjectPropertyAddress& address, uint32_t dataSize,
        const void* data) = 0;
    virtual int32_t addPropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
        AudioObjectPropertyListenerBlock listener) = 0;
    virtual int32_t removePropertyListener(AudioObjectID object, const AudioObjectPropertyAddress& address,
        const AudioObjectPropertyListenerBlock& listener) = 0;

    // The machine's sound server (PulseAudio or a server speaking its protocol), one connection per process.
    static std::shared_ptr<AudioObjects> system();
};

} // namespace tavirel
