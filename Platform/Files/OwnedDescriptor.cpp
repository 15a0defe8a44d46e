/*
 * Closes the held descriptor on reset or close; a negative value means nothing is held, and that
 * is never passed to ::close.
 */
#include "Platform/Files/OwnedDescriptor.h"

#include <unistd.h>

namespace tavirel {

void OwnedDescriptor::reset(int descriptor)
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = descriptor;
}

int OwnedDescriptor::close()
{
    const int descriptor = release();
    return descriptor >= 0 ? ::close(descriptor) : 0;
}

} // namespace tavirel
