#pragma once

#include <QByteArray>
#include <QString>

namespace tavirel {

// A file name as the system has it (bytes) and as the program holds it (QString), both ways without
// loss. A name need not be UTF-8: a byte that is no part of a UTF-8 character is held as the lone
// surrogate U+DC00 + byte and turned back into that byte, so a folder named in bytes that are not
// UTF-8 is the folder used. QFile::encodeName and decodeName would put U+FFFD in its place, and the
// program would make and use a folder of another name.
struct PathName {
    static QString fromBytes(const QByteArray& bytes);
    static QByteArray toBytes(const QString& name);
    // An environment variable that names a path, exactly as set; empty when unset.
    static QString environment(const char* variable);
    // The folder part of a path as it stands ("/" for a name in the root, "." for a bare name), "." and
    // ".." and links left for the system to follow.
    static QString folderOf(const QString& path);
    // Whether every byte of the name is part of a UTF-8 character, so that text that must be UTF-8 (a
    // desktop entry, a program's arguments as the toolkit passes them) can carry it.
    static bool isUtf8(const QString& name);
    // The file this process runs, as the system names it, byte for byte; empty where it cannot be read.
    // (The toolkit's own answer is empty for a path that is not UTF-8.)
    static QString runningProgram();
};

} // namespace tavirel
