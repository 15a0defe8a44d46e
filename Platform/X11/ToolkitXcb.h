#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace tavirel {

// What the program asks of the X server on the toolkit's own connection (main thread only): the
// connection, the replies xcb hands over to be freed, and names turned into atoms.
namespace ToolkitXcb {

struct ReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Answer>
using Reply = std::unique_ptr<Answer, ReplyFree>;

// The toolkit's connection; null where the toolkit draws on no X server or its connection broke.
xcb_connection_t* connection();

// The atoms of `names`, in their order, asked in one round trip; nothing where the server did not
// answer for every one.
std::optional<std::vector<xcb_atom_t>> atoms(xcb_connection_t* connection, const std::vector<const char*>& names);

} // namespace ToolkitXcb

} // namespace tavirel
