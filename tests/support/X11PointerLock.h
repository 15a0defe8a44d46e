#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavirel::test {

// ctest runs test programs side by side against one X server. A test that moves the pointer, clicks
// or grabs buttons holds this lock for its whole run, so no other such test moves the pointer away
// from its window or grabs the same buttons meanwhile.
class X11PointerLock {
public:
    X11PointerLock() : fd_(open("/tmp/tavirel-x11-pointer.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~X11PointerLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    X11PointerLock(const X11PointerLock&) = delete;
    X11PointerLock& operator=(const X11PointerLock&) = delete;

private:
    int fd_;
};

} // namespace tavirel::test
