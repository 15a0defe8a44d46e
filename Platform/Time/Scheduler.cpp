#include "Platform/Time/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace tavirel {

} // namespace tavirel
