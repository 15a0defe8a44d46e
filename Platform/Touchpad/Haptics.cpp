/*
 * Haptics::system returns a new EvdevHaptics on each call, held by a shared_ptr.
 */
#include "Platform/Touchpad/Haptics.h"

#include "Platform/Session/PrivacyAccessTouchpadNodes.h"

#include <QFile>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include "Platform/Touchpad/EvdevHaptics.h"

namespace tavirel {

std::shared_ptr<Haptics> Haptics::system()
{
    return std::make_shared<EvdevHaptics>();
}

} // namespace tavirel
