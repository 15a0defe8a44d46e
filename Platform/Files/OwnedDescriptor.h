#pragma once

#include <utility>

namespace tavirel {

// An open file descriptor that is closed when its holder goes, whichever way the code leaves; moving
// one over another closes the one it replaces.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int descriptor = -1) : descriptor_(descriptor) { }
    ~OwnedDescriptor() { reset(); }
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : descriptor_(other.release()) { }
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }
    // Hands the descriptor to a new owner (a directory stream), which closes it.
    int release() { return std::exchange(descriptor_, -1); }
    // Closes the descriptor held, if any, and holds `descriptor` instead. close may change errno; a
    // caller reporting an earlier failure has read it already.
    void reset(int descriptor = -1);
    // Closes it now and answers close's own result (0, or -1 with errno set): the last word on a
    // written file, which some file systems give only here. Nothing is held afterwards.
    int close();

private:
    int descriptor_;
};

} // namespace tavirel
