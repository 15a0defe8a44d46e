// Preloaded (LD_PRELOAD) into a program under test, this sets its wall clock wrong, as a dead clock
// battery or a bad time source at boot does, without touching the machine's clock: every reading of
// the wall time (clock_gettime of the real-time clocks, gettimeofday, time) is moved by
// TAVIREL_CLOCK_SHIFT_SECONDS, which may be negative. The monotonic clocks, and so every timer, are
// left as they are. Without the variable every call goes through unchanged.
#include <dlfcn.h>
#include <sys/time.h>
#include <time.h>

#include <cstdlib>

namespace {

time_t shiftSeconds()
{
    static const time_t shift = [] {
        const char* text = std::getenv("TAVIREL_CLOCK_SHIFT_SECONDS");
        return text ? time_t(std::strtoll(text, nullptr, 10)) : time_t(0);
    }();
    return shift;
}

template <typename Call>
Call next(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

bool isWallClock(clockid_t clock)
{
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE || clock == CLOCK_TAI;
}

} // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* time)
{
    static const auto real = next<int (*)(clockid_t, struct timespec*)>("clock_gettime");
    const int result = real(clock, time);
    if (result == 0 && isWallClock(clock))
        time->tv_sec += shiftSeconds();
    return result;
}

extern "C" int gettimeofday(struct timeval* time, void* zone)
{
    static const auto real = next<int (*)(struct timeval*, void*)>("gettimeofday");
    const int result = real(time, zone);
    if (result == 0)
        time->tv_sec += shiftSeconds();
    return result;
}

extern "C" time_t time(time_t* stored)
{
    static const auto real = next<time_t (*)(time_t*)>("time");
    const time_t now = real(nullptr);
    if (now == time_t(-1))
        return now;
    const time_t shifted = now + shiftSeconds();
    if (stored)
        *stored = shifted;
    return shifted;
}
