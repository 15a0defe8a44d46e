/*
 * Turns an error number into strerror's text, read in the locale's own encoding.
 */
#include "Platform/Files/SystemReason.h"

#include <cstring>

namespace tavirel {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace tavirel
