#pragma once

#include "Platform/Clipboard/Clipboard.h"

namespace tavirel {

// The window system's clipboard through QClipboard (the X11 CLIPBOARD selection under X11 and
// XWayland). Needs a QGuiApplication.
class SystemClipboard final : public Clipboard {
public:
    bool setData(const QString& mimeType, const QByteArray& data) override;
    std::optional<QByteArray> data(const QString& mimeType) const override;
};

} // namespace tavirel
