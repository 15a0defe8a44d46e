#pragma once

#include <cstdio>
#include <cstdlib>

namespace tavirel::fuzz {

// A property that must hold for every input: when it does not, libFuzzer sees a crash and keeps the
// input that broke it.
inline void check(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace tavirel::fuzz
