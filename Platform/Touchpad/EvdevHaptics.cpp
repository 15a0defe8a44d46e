/*
 * Plays touchpad force feedback through evdev EV_FF. The first perform() or hasDevice() call walks
 * the node list once and keeps the first node that supports rumble or sine periodic effects and
 * accepts two uploaded effects. Each later perform() writes an event that plays one of the two. If
 * no node qualifies, or the device disappears, later calls do nothing.
 */
#include "Platform/Touchpad/EvdevHaptics.h"
#include "Platform/Touchpad/Haptics.h"
#include "Platform/Session/PrivacyAccessTouchpadNodes.h"
#include <QFile>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace tavirel {

namespace {

// Number of bits in an unsigned long, the word size in which the kernel fills feature bitmaps.
constexpr std::size_t bitsPerLong = sizeof(unsigned long) * 8;

bool testBit(const unsigned long* bits, int bit)
{
    // For example, with 64-bit longs, bit 80 is bit 16 of word 1.
    return (bits[bit / bitsPerLong] >> (bit % bitsPerLong)) & 1UL;
}

// One short pulse; the strong one is firmer and a little longer, like the end stops of a dial.
int uploadEffect(int fd, bool rumble, bool strong)
{
    ff_effect effect;
    std::memset(&effect, 0, sizeof effect);
    // Id -1 asks the kernel for a new effect slot; the assigned id comes back in effect.id.
    effect.id = -1;
    effect.replay.length = strong ? 24 : 12;
    if (rumble) {
        effect.type = FF_RUMBLE;
        effect.u.rumble.strong_magnitude = strong ? 0xC000 : 0;
        effect.u.rumble.weak_magnitude = strong ? 0x4000 : 0x8000;
    } else {
        effect.type = FF_PERIODIC;
        effect.u.periodic.waveform = FF_SINE;
        effect.u.periodic.period = 8;
        effect.u.periodic.magnitude = strong ? 0x7000 : 0x3800;
    }
    if (::ioctl(fd, EVIOCSFF, &effect) < 0)
        return -1;
    return effect.id;
}

} // namespace

EvdevHaptics::EvdevHaptics(std::function<QStringList()> nodes)
    : nodes_(nodes ? std::move(nodes) : std::function<QStringList()>(touchpadEventNodes))
{
}

EvdevHaptics::~EvdevHaptics()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool EvdevHaptics::hasDevice()
{
    open();
    return fd_ >= 0;
}

void EvdevHaptics::open()
{
    if (searched_)
        return;
    searched_ = true;
    for (const QString& node : nodes_())
        if (openNode(node))
            return;
}

bool EvdevHaptics::openNode(const QString& node)
{
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Enough words to cover bits 0 through FF_MAX.
    unsigned long features[(FF_MAX + bitsPerLong) / bitsPerLong] = { };
    const bool known = ::ioctl(fd, EVIOCGBIT(EV_FF, sizeof features), features) >= 0;
    const bool rumble = known && testBit(features, FF_RUMBLE);
    const bool periodic = known && testBit(features, FF_PERIODIC) && testBit(features, FF_SINE);
    if (rumble || periodic) {
        const int strong = uploadEffect(fd, rumble, true);
        const int subtle = uploadEffect(fd, rumble, false);
        // Both effects must upload; otherwise the descriptor is closed and the next node is tried.
        if (strong >= 0 && subtle >= 0) {
            fd_ = fd;
            strongEffect_ = strong;
            subtleEffect_ = subtle;
            return true;
        }
    }
    ::close(fd);
    return false;
}

void EvdevHaptics::perform(HapticPattern pattern, HapticPerformanceTime)
{
    open();
    if (fd_ < 0)
        return;
    input_event play;
    std::memset(&play, 0, sizeof play);
    play.type = EV_FF;
    // Only levelChange plays the strong effect; every other pattern plays the subtle one.
    play.code = std::uint16_t(pattern == HapticPattern::levelChange ? strongEffect_ : subtleEffect_);
    play.value = 1;
    // Other write errors, such as EAGAIN on this non-blocking descriptor, drop the pulse but keep
    // the device.
    if (::write(fd_, &play, sizeof play) < 0 && errno == ENODEV) {
        // The touchpad went away: stay quiet from now on.
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace tavirel
