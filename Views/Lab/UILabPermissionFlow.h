#pragma once

#include "Services/PermissionFlowCoordinating.h"

namespace tavirel {

// The lab's permission hand-off: it opens nothing. The lab model has both permissions granted, and a
// preview never sends the user to the desktop's privacy settings.
class UILabPermissionFlow final : public PermissionFlowCoordinating {
public:
    void start(PermissionPane, const QRectF&) override { }
    void cancel() override { }
};

} // namespace tavirel
