#include "Platform/Keys/UinputKeyEvents.h"

#include "Platform/Keys/KeyEventsKeyMap.h"

#include <QFile>

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tavirel {

namespace {

int openForWriting(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

std::unique_ptr<UinputKeyEvents> UinputKeyEvents::create(const QString& path)
{
    const int fd = openForWriting(path);
    if (fd < 0)
        return nullptr;
    bool ok = ::ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0 && ::ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0;
    for (const auto& key : KeyEventsKeyMap::keys())
        ok = ok && ::ioctl(fd, UI_SET_KEYBIT, int(key.evdevCode)) == 0;
    for (const auto& modifier : KeyEventsKeyMap::modifiers())
        ok = ok && ::ioctl(fd, UI_SET_KEYBIT, int(modifier.evdevCode)) == 0;
    ok = ok && ::ioctl(fd, UI_SET_KEYBIT, int(KeyEventsKeyMap::playPauseEvdevCode())) == 0;

    uinput_setup setup;
    std::memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_VIRTUAL;
    std::strncpy(setup.name, "Tavirel virtual keyboard", UINPUT_MAX_NAME_SIZE - 1);
    ok = ok && ::ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ::ioctl(fd, UI_DEV_CREATE) == 0;
    if (!ok) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<UinputKeyEvents>(new UinputKeyEvents(fd));
}

UinputKeyEvents::UinputKeyEvents(int fd)
    : fd_(fd)
{
}

UinputKeyEvents::~UinputKeyEvents()
{
    ::ioctl(fd_, UI_DEV_DESTROY);
    ::close(fd_);
}

std::optional<KeyboardEvent> UinputKeyEvents::createKeyboardEvent(std::uint16_t virtualKey, bool keyDown)
{
    const auto mapping = KeyEventsKeyMap::key(virtualKey);
    if (!mapping)
        return std::nullopt;
    return KeyboardEvent { virtualKey, keyDown, 0, mapping->evdevCode };
}

std::optional<SystemDefinedEvent> UinputKeyEvents::createSystemDefinedEvent(
    std::uint64_t modifierFlags, int subtype, std::int64_t data1, std::int64_t data2)
{
    const auto down = KeyEventsKeyMap::playPauseKeyDown(subtype, data1);
    if (!down)
        return std::nullopt;
    return SystemDefinedEvent { modifierFlags, subtype, data1, data2, KeyEventsKeyMap::playPauseEvdevCode(), *down };
}

void UinputKeyEvents::emitKey(std::uint16_t code, bool down)
{
    input_event event;
    std::memset(&event, 0, sizeof event);
    event.type = EV_KEY;
    event.code = code;
    event.value = down ? 1 : 0;
    [[maybe_unused]] const auto written = ::write(fd_, &event, sizeof event);
}

void UinputKeyEvents::sync()
{
    input_event event;
    std::memset(&event, 0, sizeof event);
    event.type = EV_SYN;
    event.code = SYN_REPORT;
    [[maybe_unused]] const auto written = ::write(fd_, &event, sizeof event);
}

void UinputKeyEvents::post(const KeyboardEvent& event)
{
    std::vector<std::uint16_t> modifierKeys;
    for (const auto& modifier : KeyEventsKeyMap::modifiers())
        if (event.flags & modifier.flag)
            modifierKeys.push_back(modifier.evdevCode);

    std::lock_guard lock(mutex_);
    if (event.keyDown) {
        for (auto code : modifierKeys)
            emitKey(code, true);
        sync();
        emitKey(std::uint16_t(event.nativeCode), true);
        sync();
    } else {
        emitKey(std::uint16_t(event.nativeCode), false);
        sync();
        for (auto it = modifierKeys.rbegin(); it != modifierKeys.rend(); ++it)
            emitKey(*it, false);
        sync();
    }
}

void UinputKeyEvents::post(const SystemDefinedEvent& event)
{
    std::lock_guard lock(mutex_);
    emitKey(std::uint16_t(event.nativeCode), event.keyDown);
    sync();
}

} // namespace tavirel
