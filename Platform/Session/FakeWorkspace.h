#pragma once

#include "Platform/Session/Workspace.h"

namespace tavirel {

// Workspace notifications posted by the test.
class FakeWorkspace final : public Workspace {
public:
    using Workspace::post;
};

} // namespace tavirel
