#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavirel {

// A file written whole or not at all, and said written only once its bytes are on the disk.
class WholeFile {
public:
    // Writes `bytes` to a new file beside `path` (in the same folder, so on the same file system), checks
    // every write, flushes it to the disk and closes it, then renames it over `path` and flushes the
    // folder. On any failure the new file is removed, whatever stood at `path` is left as it was, and the
    // system's reason comes back ("No space left on device"); nothing comes back on success. Where
    // `path` is a link, the file it names is replaced and the link stays. A file replaced keeps its mode.
    static std::optional<QString> replace(const QString& path, const QByteArray& bytes);
};

} // namespace tavirel
