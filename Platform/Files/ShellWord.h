#pragma once

#include <QString>

namespace tavirel {

// A path as a command typed into a shell takes it, so that the command can be pasted as it stands:
// bare where it holds nothing the shell reads, else in single quotes (a quote inside closed, escaped
// and opened again). A byte that is no part of a UTF-8 character (held as U+DC00 + byte, PathName),
// and a control character, which would show as something else or break the command's line, are
// written as bash's $'\xNN', the same on the console and on a card. A relative path is made absolute
// against the working folder, as the program resolves it, so that it names the same place from any
// terminal, and never begins with "-", which a command would take for an option.
class ShellWord {
public:
    ShellWord() = delete;

    static QString of(const QString& path);
};

} // namespace tavirel
