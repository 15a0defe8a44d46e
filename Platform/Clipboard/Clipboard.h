#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavirel {

// The desktop's general clipboard, as the share action uses it. Main thread only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces the clipboard's whole contents with `data` under `mimeType` in one step, so nothing is
    // cleared ahead of data that might never arrive; when the clipboard refuses, the previous
    // contents stay. Answers whether the clipboard now really offers exactly these bytes.
    virtual bool setData(const QString& mimeType, const QByteArray& data) = 0;

    // What the clipboard offers under `mimeType` now; nothing when it offers no such data.
    virtual std::optional<QByteArray> data(const QString& mimeType) const = 0;
};

} // namespace tavirel
