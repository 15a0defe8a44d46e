#pragma once

#include <QString>

namespace tavirel {

// A path as a command typed into a shell takes it: bare where it holds nothing the shell reads, else in
// single quotes (a quote inside closed, escaped and opened again).
class ShellWord {
public:
    ShellWord() = delete;

    static QString of(const QString& path);
};

} // namespace tavirel
