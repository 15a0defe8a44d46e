#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavirel::Log {

// The logging category "com.kestrune.tavirel.<name>", made once per name and kept for the process.
const QLoggingCategory& category(const char* name);

void debug(const char* categoryName, const QString& message);
void info(const char* categoryName, const QString& message);
void warning(const char* categoryName, const QString& message);
void error(const char* categoryName, const QString& message);

// A plain line on standard error, not tied to a category (e.g. "Tavirel setVolume failed: …").
// The text is written as it stands, never used as a format.
void console(const QString& line);

// Collects every category message and console line while it lives; for tests and fuzz targets. What
// it collects is passed on as well (to the message handler installed before it, console lines to
// standard error), unless a quiet capture lives: then lines are only collected, so that a program that
// logs on every run (a fuzz target) does not print hundreds of thousands of lines.
class Capture {
public:
    enum class Passing { on, quiet };
    explicit Capture(Passing passing = Passing::on);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Lines as "<category>: <message>" for category messages and the bare text for console lines.
    QStringList lines() const;
    bool contains(const QString& fragment) const;
    void clear();

private:
    Passing passing_;
};

} // namespace tavirel::Log
