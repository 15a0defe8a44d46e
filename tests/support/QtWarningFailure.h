#pragma once

// Test programs whose views draw with Qt (the popup, the tour) fail a test on any Qt warning or critical
// message that comes while it runs: a warning there means our code asked Qt for something it refused
// (a font size of 0, a painter on a null device, a layout set twice), which often shows on screen as a
// wrong look long before anyone reads the console.

#include <QString>

namespace tavirel::test {

// Installs the message handler; every message still reaches the console as before.
void failTestsOnQtWarnings();

// True for the few messages the platform plugin raises by itself under offscreen or xcb, which no code
// of ours causes or can avoid (each is explained where the list is).
bool isPlatformMessage(const char* category, const QString& message);

// While one lives, warnings that contain `fragment` are expected (a test that provokes a failure the
// program logs): they pass without failing the test, and `seen()` counts them.
class ExpectedQtWarning {
public:
    explicit ExpectedQtWarning(QString fragment);
    ~ExpectedQtWarning();
    ExpectedQtWarning(const ExpectedQtWarning&) = delete;
    ExpectedQtWarning& operator=(const ExpectedQtWarning&) = delete;

    int seen() const;

    // Whether a living expectation takes `message` (counting it there).
    static bool takes(const QString& message);

private:
    QString fragment_;
    int seen_ = 0;
};

} // namespace tavirel::test
