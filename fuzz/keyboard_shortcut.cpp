// Any text read as a shortcut: when it parses, its written form parses back to the same shortcut and
// writes the same text again. A text stored in the earlier words is written in today's words as the
// same shortcut. A typed text is either taken as exactly what the parser reads, naming a key the
// poster has, or refused with a reason.
#include "FuzzCheck.h"

#include "Core/KeyCodeTable.h"
#include "Core/KeyboardShortcutInput.h"
#include "Core/KeyboardShortcutSpec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tavirel;
using fuzz::check;

namespace {

void checkRoundTrip(const KeyboardShortcutSpec& spec)
{
    check(!spec.key.empty(), "a parsed shortcut has a key");
    const std::string written = spec.text();
    const auto again = KeyboardShortcutSpec::parse(written);
    check(again.has_value(), "the written form parses");
    check(*again == spec, "the written form is the same shortcut");
    check(again->text() == written, "writing it again gives the same text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto spec = KeyboardShortcutSpec::parse(text);
    if (spec)
        checkRoundTrip(*spec);
    if (const auto earlier = KeyboardShortcutSpec::parseEarlierWords(text))
        checkRoundTrip(*earlier);

    const KeyboardShortcutInput input = KeyboardShortcutInput::check(text);
    check(input.accepted() != !input.refusal.empty(), "a typed text is taken or gets a reason");
    if (input.accepted()) {
        check(spec.has_value() && *input.shortcut == *spec, "a taken text is what the parser reads");
        check(KeyCodeTable::code(input.shortcut->key).has_value(), "a taken text names a key the poster has");
    }
    return 0;
}
