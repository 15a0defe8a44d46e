#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace tavirel {

// A file written whole or not at all: a new file beside it, renamed over it, so a reader or a crash sees
// either the old file or the new one.
class WholeFile {
public:
    // Replaces the entry `name` of the open folder `folder` with a file holding `bytes`: written to
    // "<name>.tmp-<pid>" (made new, never through a link; one an ended process of the same id left is
    // removed first), every write checked, then renamed over `name` within that folder. A regular file
    // replaced keeps its mode and a new one gets `newFileMode` less the umask, but never with the
    // group's or others' write permission. With `flush`, the file and then the folder are flushed to
    // the disk before it counts as written, since a file system may find out only then that there is
    // no room. On any failure the new file is removed and what stood at `name` is left as it was. 0,
    // or the system's error.
    static int replaceIn(int folder, const QByteArray& name, const QByteArray& bytes, mode_t newFileMode, bool flush);

    // The same for a path a person chose, said done only once its bytes are on the disk: nothing on
    // success, else the system's reason ("No space left on device"). Where `path` is a link, the file it
    // names is replaced and the link stays; a link that leads nowhere is left as it is, and said so. The
    // path is reached one name at a time through descriptors, and a link on the way or at the name is
    // followed only where it is the user's own or root's; another user's is left as it is, with what it
    // names, and said ("it is a link of the user alex, not yours: choose another name").
    static std::optional<QString> replace(const QString& path, const QByteArray& bytes);
};

} // namespace tavirel
