/*
 * Keeps the desktop's contrast, motion and compositor state in one AccessibilitySettings value and
 * emits changed() only when that value differs. The constructor reads everything once through
 * refresh(), then starts two long-running `gsettings monitor` children whose output lines are
 * parsed and merged into the current settings. Compositor state comes from an X11CompositorWatch,
 * or from a periodic Scheduler check when no watch can be created. Every path ends in apply(), the
 * one place that stores settings_ and emits.
 */
#include "Platform/Appearance/SystemAccessibilityOptions.h"
#include "Platform/Appearance/AccessibilityOptions.h"
#include "Platform/Appearance/X11CompositorWatch.h"
#include "Platform/Log/Log.h"
#include "Platform/Time/Scheduler.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>
#include <X11/Xlib.h>

namespace tavirel {

namespace {

constexpr const char* accessibilityLog = "Accessibility";

const QString contrastSchema = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString contrastKey = QStringLiteral("high-contrast");
const QString motionSchema = QStringLiteral("org.gnome.desktop.interface");
const QString motionKey = QStringLiteral("enable-animations");

// Gives the application's own X connection only on the xcb platform; any other platform, or no
// QGuiApplication yet, yields null, which callers treat as always composited.
Display* applicationDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* app = qGuiApp;
    if (!app)
        return nullptr;
    if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>())
        return x11->display();
    return nullptr;
}

// Wayland compositors always composite, and offscreen rendering keeps its alpha channel; only an
// X11 display can lack a compositor.
bool compositorRunningNow()
{
    Display* display = applicationDisplay();
    if (!display)
        return true;
    return x11CompositorRunning(display, DefaultScreen(display));
}

} // namespace

SystemAccessibilityOptions::SystemAccessibilityOptions(Scheduler& scheduler, const QString& gsettingsProgram,
                                                       QObject* parent)
    : AccessibilityOptions(parent)
    , scheduler_(scheduler)
    , program_(gsettingsProgram.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gsettings"))
                                          : gsettingsProgram)
{
    // Without gsettings, refresh() still runs: each read returns no answer, so increaseContrast
    // and reduceMotion both end up false.
    if (program_.isEmpty())
        Log::info(accessibilityLog, QStringLiteral("gsettings not found; contrast and motion keep their defaults"));
    // The initial values come from `gsettings get`; the monitors started below only merge later
    // lines into these settings.
    refresh();
    if (!program_.isEmpty()) {
        startMonitor(contrastSchema, contrastKey);
        startMonitor(motionSchema, motionKey);
    }
    followCompositor();
}

void SystemAccessibilityOptions::followCompositor()
{
    Display* display = applicationDisplay();
    if (!display)
        return; // always composited
    // The callbacks check the QPointer so they do nothing once this object is gone.
    QPointer<SystemAccessibilityOptions> weak(this);
    compositorWatch_ = X11CompositorWatch::create(DisplayString(display), DefaultScreen(display), [weak] {
        if (weak)
            weak->compositorMayHaveChanged();
    });
    // A watch means events drive updates; the scheduler polls only when create() returned null
    // (display could not be opened, or no XFixes).
    if (compositorWatch_)
        return;
    Log::info(accessibilityLog, QStringLiteral("No XFixes on this display; checking for a compositor every %1 s")
                               .arg(compositorPollInterval));
    poll_ = scheduler_.every(compositorPollInterval, 1.0, [weak] {
        if (weak)
            weak->compositorMayHaveChanged();
    });
}

void SystemAccessibilityOptions::compositorMayHaveChanged()
{
    // Starts from the current settings so contrast and motion are kept. For example, when the
    // compositor exits, compositorRunning becomes false, reduceTransparency becomes true, and
    // apply() emits once.
    AccessibilitySettings next = settings_;
    next.compositorRunning = compositorWatch_ ? compositorWatch_->compositorRunning() : compositorRunningNow();
    next.reduceTransparency = !next.compositorRunning;
    apply(next);
}

SystemAccessibilityOptions::~SystemAccessibilityOptions()
{
    // The poll and the watch go first so no compositor callback runs during the rest of teardown.
    poll_.reset();
    compositorWatch_.reset();
    // The monitors are children; stop them without waiting for their signals.
    for (QProcess* process : findChildren<QProcess*>()) {
        // Disconnecting before the kill keeps any output still read from reaching onMonitorOutput
        // on an object being destroyed; each child is then waited for up to 1 s.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

std::optional<bool> SystemAccessibilityOptions::parseGsettingsBoolean(const QString& output)
{
    // Trimming drops the trailing newline, so "true\n" gives true; any other text gives no answer.
    const QString text = output.trimmed();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<std::pair<QString, bool>> SystemAccessibilityOptions::parseMonitorLine(const QString& line)
{
    const int colon = line.indexOf(QLatin1Char(':'));
    // A colon at index -1 (none) or 0 (empty key) is rejected. For "high-contrast: true" the colon
    // is at 13, the key is "high-contrast" and " true" trims to true.
    if (colon <= 0)
        return std::nullopt;
    const auto value = parseGsettingsBoolean(line.mid(colon + 1));
    if (!value)
        return std::nullopt;
    return std::make_pair(line.left(colon).trimmed(), *value);
}

std::optional<bool> SystemAccessibilityOptions::readBoolean(const QString& schema, const QString& key) const
{
    if (program_.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program_, { QStringLiteral("get"), schema, key });
    // Waits at most 3 s; on timeout the child is killed and reaped, and the key counts as
    // unanswered.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // A crash or a non-zero exit (e.g. an unknown schema) counts as no answer, so the default
    // applies.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return parseGsettingsBoolean(QString::fromUtf8(process.readAllStandardOutput()));
}

void SystemAccessibilityOptions::refresh()
{
    AccessibilitySettings next;
    next.increaseContrast = readBoolean(contrastSchema, contrastKey).value_or(false);
    // enable-animations is the inverse of reduce motion; no answer counts as animations enabled,
    // so reduceMotion stays false.
    next.reduceMotion = !readBoolean(motionSchema, motionKey).value_or(true);
    next.compositorRunning = compositorRunningNow();
    next.reduceTransparency = !next.compositorRunning;
    apply(next);
}

void SystemAccessibilityOptions::startMonitor(const QString& schema, const QString& key)
{
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // A monitor never ends by itself: make sure it goes when we do, however we go.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The raw pointer stays valid for the connection's life because the process is a child of this
    // object, and the destructor disconnects it first.
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { onMonitorOutput(process); });
    process->start(program_, { QStringLiteral("monitor"), schema, key });
}

void SystemAccessibilityOptions::onMonitorOutput(QProcess* process)
{
    // Only complete lines are read; a partial line stays buffered until the next readyRead. Both
    // keys in one batch go into a single apply(), and lines with other keys or non-boolean values
    // are skipped.
    AccessibilitySettings next = settings_;
    while (process->canReadLine()) {
        const auto parsed = parseMonitorLine(QString::fromUtf8(process->readLine()));
        if (!parsed)
            continue;
        if (parsed->first == contrastKey)
            next.increaseContrast = parsed->second;
        else if (parsed->first == motionKey)
            next.reduceMotion = !parsed->second;
    }
    apply(next);
}

void SystemAccessibilityOptions::apply(const AccessibilitySettings& next)
{
    // Unchanged settings emit nothing, so repeated monitor lines or unchanged compositor checks
    // cause no signal.
    if (next == settings_)
        return;
    settings_ = next;
    emit changed();
}

} // namespace tavirel
