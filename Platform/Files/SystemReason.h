#pragma once

#include <QString>

namespace tavirel {

// The system's own words for an error number ("No space left on device"), as a person reads them.
QString systemReason(int error);

} // namespace tavirel
