// Any text read as a shortcut: when it parses, its written form parses back to the same shortcut and
// writes the same text again.
#include "FuzzCheck.h"

#include "Core/KeyboardShortcutSpec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tavirel;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto spec = KeyboardShortcutSpec::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!spec)
        return 0;
    check(!spec->key.empty(), "a parsed shortcut has a key");
    const std::string written = spec->text();
    const auto again = KeyboardShortcutSpec::parse(written);
    check(again.has_value(), "the written form parses");
    check(*again == *spec, "the written form is the same shortcut");
    check(again->text() == written, "writing it again gives the same text");
    return 0;
}
