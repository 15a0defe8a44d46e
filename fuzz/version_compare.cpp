// Three version texts (the input's first two lines and the rest): the comparison is a weak order. It
// is reflexive and antisymmetric, both its strict and its non-strict forms are transitive, equivalent
// texts compare alike with any third, and isNewer agrees with it.
#include "FuzzCheck.h"

#include "Core/UpdateBannerPolicy.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tavirel;
using fuzz::check;

namespace {

std::string_view nextLine(std::string_view& rest)
{
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view a = nextLine(rest);
    const std::string_view b = nextLine(rest);
    const std::string_view c = rest;
    const auto compare = UpdateBannerPolicy::compare;

    const std::weak_ordering ab = compare(a, b);
    const std::weak_ordering bc = compare(b, c);
    const std::weak_ordering ac = compare(a, c);
    check(compare(a, a) == 0, "a text is equivalent to itself");
    check(compare(b, a) == (0 <=> ab), "swapping the texts reverses the order");
    check(UpdateBannerPolicy::isNewer(a, b) == (ab > 0), "isNewer is the strict order");
    if (ab <= 0 && bc <= 0)
        check(ac <= 0, "not after is transitive");
    if (ab < 0 && bc < 0)
        check(ac < 0, "before is transitive");
    if (ab == 0)
        check(ac == bc, "equivalent texts compare alike with any other");
    return 0;
}
