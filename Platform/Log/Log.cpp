/*
 * Routes the program's logging. category() makes and caches named QLoggingCategory objects, the
 * write helpers send messages through Qt's logger under one of them, and console() writes plain
 * lines to standard error. Capture objects share one process-wide CaptureState guarded by the
 * single mutex. The outermost capture installs captureHandler as Qt's message handler, which
 * records each message and forwards it to the handler it replaced unless a quiet capture lives;
 * console() records its lines itself. Nested captures only change the counts, and the last one to
 * go puts the earlier handler back.
 */
#include "Platform/Log/Log.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace tavirel::Log {

namespace {

// One function-local mutex guards both the category maps and the capture state; it is made on
// first use, whatever calls first.
QMutex& mutex()
{
    static QMutex m;
    return m;
}

// Shared by every live Capture: `active` decides whether console lines are recorded, `lines` is
// the one list all captures read, and `previous` is the handler to restore.
struct CaptureState {
    // Captures alive at once; the handler is installed by the first and removed by the last, so a
    // nested capture never installs the capture handler as its own predecessor.
    int depth = 0;
    int quiet = 0; // quiet captures alive: while there is one, nothing is passed on
    bool active = false;
    QStringList lines;
    QtMessageHandler previous = nullptr;
};

CaptureState& captureState()
{
    static CaptureState state;
    return state;
}

void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&mutex());
        auto& state = captureState();
        // A message without a category, or in Qt's "default" one, is kept bare; one in
        // "com.kestrune.tavirel.audio" saying "x" becomes "com.kestrune.tavirel.audio: x".
        const QString category = context.category ? QString::fromUtf8(context.category) : QString();
        state.lines << (category.isEmpty() || category == QLatin1String("default") ? message
                                                                                   : category + QStringLiteral(": ") + message);
        // The handler to forward to is read under the lock but called after it is released.
        previous = state.quiet > 0 ? nullptr : state.previous;
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

const QLoggingCategory& category(const char* name)
{
    static std::map<std::string, std::unique_ptr<QLoggingCategory>> categories;
    static std::map<std::string, std::unique_ptr<QByteArray>> names;
    QMutexLocker lock(&mutex());
    // The first call with a name makes the category; later calls with the same name return that
    // same object.
    auto it = categories.find(name);
    if (it != categories.end())
        return *it->second;
    // The category is made with QtInfoMsg as its level, so info, warning and critical messages are
    // enabled and debug ones are not, unless logging rules change that.
    auto full = std::make_unique<QByteArray>(QByteArray("com.kestrune.tavirel.") + name);
    // QLoggingCategory keeps the pointer to its name, so the name lives as long as the category.
    auto made = std::make_unique<QLoggingCategory>(full->constData(), QtInfoMsg);
    names.emplace(name, std::move(full));
    return *categories.emplace(name, std::move(made)).first->second;
}

namespace {

void write(const char* categoryName, QtMsgType type, const QString& message)
{
    const auto& cat = category(categoryName);
    // A disabled message type returns before anything is formatted or handed to a handler.
    if (!cat.isEnabled(type))
        return;
    // No file, line or function is given, only the category name, which reaches the handler as the
    // context's category.
    QMessageLogger logger(nullptr, 0, nullptr, cat.categoryName());
    switch (type) {
    case QtDebugMsg: logger.debug().noquote() << message; break;
    case QtInfoMsg: logger.info().noquote() << message; break;
    case QtWarningMsg: logger.warning().noquote() << message; break;
    // error() arrives here as QtCriticalMsg, as does any other type.
    default: logger.critical().noquote() << message; break;
    }
}

} // namespace

void debug(const char* categoryName, const QString& message) { write(categoryName, QtDebugMsg, message); }
void info(const char* categoryName, const QString& message) { write(categoryName, QtInfoMsg, message); }
void warning(const char* categoryName, const QString& message) { write(categoryName, QtWarningMsg, message); }
void error(const char* categoryName, const QString& message) { write(categoryName, QtCriticalMsg, message); }

// While a capture lives the line is recorded; while a quiet one lives it is not printed. The text
// goes out as a "%s" argument in UTF-8.
void console(const QString& line)
{
    {
        QMutexLocker lock(&mutex());
        if (captureState().active)
            captureState().lines << line;
        if (captureState().quiet > 0)
            return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

Capture::Capture(Passing passing)
    : passing_(passing)
{
    QMutexLocker lock(&mutex());
    auto& state = captureState();
    state.active = true;
    if (passing_ == Passing::quiet)
        ++state.quiet;
    // Every new capture, nested ones too, empties the shared list, so an outer capture loses what
    // it had collected.
    state.lines.clear();
    // Only the outermost capture installs the handler; a nested one has counted itself and
    // returns.
    if (state.depth++ > 0)
        return;
    lock.unlock();
    QtMessageHandler previous = qInstallMessageHandler(captureHandler);
    lock.relock();
    state.previous = previous;
}

Capture::~Capture()
{
    QMutexLocker lock(&mutex());
    auto& state = captureState();
    if (passing_ == Passing::quiet)
        --state.quiet;
    // Inner captures only drop their count; the outermost stops recording and restores the handler
    // it replaced. Collected lines stay until the next capture or clear().
    if (--state.depth > 0)
        return;
    state.active = false;
    const QtMessageHandler previous = state.previous;
    state.previous = nullptr;
    lock.unlock();
    qInstallMessageHandler(previous);
}

QStringList Capture::lines() const
{
    QMutexLocker lock(&mutex());
    return captureState().lines;
}

bool Capture::contains(const QString& fragment) const
{
    // A copy is taken under the lock and searched without it.
    const QStringList all = lines();
    for (const QString& line : all)
        if (line.contains(fragment))
            return true;
    return false;
}

void Capture::clear()
{
    QMutexLocker lock(&mutex());
    captureState().lines.clear();
}

} // namespace tavirel::Log
