// Preloaded (LD_PRELOAD) into a program under test, this makes fsync or close fail as a failing or
// full disk does, which no file system here does on demand. Only calls on a descriptor whose path
// holds TAVIREL_FAIL_PATHS_WITH fail; TAVIREL_FAIL_CALL names the call ("fsync" or "close") and
// TAVIREL_FAIL_ERROR the error number it answers. A close that fails has closed the descriptor all the
// same, as Linux's does. Without the variables every call goes through unchanged.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Call = int (*)(int);

Call next(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// The error `call` answers on `descriptor`, or 0 where it goes through.
int injectedError(const char* call, int descriptor)
{
    const char* failing = std::getenv("TAVIREL_FAIL_CALL");
    const char* paths = std::getenv("TAVIREL_FAIL_PATHS_WITH");
    const char* error = std::getenv("TAVIREL_FAIL_ERROR");
    if (!failing || !paths || !error || std::strcmp(failing, call) != 0)
        return 0;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length < 0)
        return 0;
    path[length] = '\0';
    return std::strstr(path, paths) ? std::atoi(error) : 0;
}

} // namespace

extern "C" int fsync(int descriptor)
{
    static const Call real = next("fsync");
    if (const int error = injectedError("fsync", descriptor)) {
        errno = error;
        return -1;
    }
    return real(descriptor);
}

extern "C" int close(int descriptor)
{
    static const Call real = next("close");
    const int error = injectedError("close", descriptor);
    const int result = real(descriptor);
    if (error == 0)
        return result;
    errno = error;
    return -1;
}
