#include "support/QtWarningFailure.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace tavirel::test {

namespace {

QtMessageHandler previousQtMessageHandler = nullptr;

std::mutex expectedQtWarningsMutex;
std::vector<ExpectedQtWarning*> expectedQtWarnings;

struct PlatformMessage {
    const char* category; // exact
    const char* fragment; // contained in the message
};

// Messages a platform plugin raises on its own. Keep this short: anything a widget of ours causes is
// fixed, not listed.
constexpr PlatformMessage platformMessages[] = {
    // The offscreen plugin has no window manager: it cannot fade a window, take size hints for one, raise
    // one or grab the keyboard for one. The popup and the tour do all four on a real desktop, where xcb
    // does them without a word; there is nothing else to call instead.
    { "default", "This plugin does not support setting window opacity" },
    { "default", "This plugin does not support propagateSizeHints()" },
    { "default", "This plugin does not support raise()" },
    { "default", "This plugin does not support grabbing the keyboard" },
};

void failOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousQtMessageHandler)
        previousQtMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    if (isPlatformMessage(context.category, message) || ExpectedQtWarning::takes(message))
        return;
    // Only while a test runs: the program's start and end belong to no test.
    if (!::testing::UnitTest::GetInstance()->current_test_info())
        return;
    ADD_FAILURE() << "Qt " << (type == QtWarningMsg ? "warning" : "critical message")
                  << (context.category ? " in " : "") << (context.category ? context.category : "") << ": "
                  << message.toStdString();
}

} // namespace

bool ExpectedQtWarning::takes(const QString& message)
{
    const std::lock_guard lock(expectedQtWarningsMutex);
    for (ExpectedQtWarning* expected : expectedQtWarnings) {
        if (message.contains(expected->fragment_)) {
            ++expected->seen_;
            return true;
        }
    }
    return false;
}

bool isPlatformMessage(const char* category, const QString& message)
{
    return std::any_of(std::begin(platformMessages), std::end(platformMessages), [&](const PlatformMessage& known) {
        return category && std::strcmp(category, known.category) == 0 && message.contains(QLatin1String(known.fragment));
    });
}

void failTestsOnQtWarnings()
{
    const QtMessageHandler previous = qInstallMessageHandler(failOnWarning);
    if (previous != failOnWarning)
        previousQtMessageHandler = previous;
}

ExpectedQtWarning::ExpectedQtWarning(QString fragment) : fragment_(std::move(fragment))
{
    const std::lock_guard lock(expectedQtWarningsMutex);
    expectedQtWarnings.push_back(this);
}

ExpectedQtWarning::~ExpectedQtWarning()
{
    const std::lock_guard lock(expectedQtWarningsMutex);
    expectedQtWarnings.erase(std::remove(expectedQtWarnings.begin(), expectedQtWarnings.end(), this), expectedQtWarnings.end());
}

int ExpectedQtWarning::seen() const
{
    const std::lock_guard lock(expectedQtWarningsMutex);
    return seen_;
}

} // namespace tavirel::test
