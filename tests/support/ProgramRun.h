#pragma once

#include "support/PollUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace tavirel::test {

// The built program, run in a home of its own: its settings, autostart entry and runtime files stay in
// a temporary folder. It reaches no sound server, no system bus and, unless told, no session bus and no
// X display (where another test's program may hold what only one client can hold).
class ProgramRun {
public:
    ProgramRun()
    {
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("HOME", home_.path());
        environment_.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        environment_.insert("XDG_RUNTIME_DIR", home_.filePath("runtime"));
        environment_.insert("PULSE_SERVER", "unix:/nonexistent/pulse");
        environment_.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus");
        environment_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session_bus");
        environment_.remove("DISPLAY");
        environment_.remove("WAYLAND_DISPLAY");
        environment_.remove("TAVIREL_UI_LAB");
        environment_.remove("TAVIREL_FORCE_ONBOARDING");
        QDir().mkpath(home_.filePath("runtime"));
        QFile::setPermissions(home_.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment& environment() { return environment_; }
    // Draws on the test's own X display.
    void useDisplay() { environment_.insert("DISPLAY", qEnvironmentVariable("DISPLAY")); }
    // Joins the accessibility bus of the atspi label (through its session bus, as in a desktop session),
    // with Qt's accessibility on as a screen reader turns it on, so that tests/support/AtspiClient.h
    // reads it. Another program started on that bus hands over to this one, as a second start does.
    void useAccessibilityBus()
    {
        environment_.insert("DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariable("TAVIREL_ATSPI_BUS"));
        environment_.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    QString homePath() const { return home_.path(); }
    QString settingsPath() const { return home_.filePath("config/tavirel/com.kestrune.tavirel.json"); }
    // Marks the tour as done, so that a start opens nothing by itself.
    void completeTour()
    {
        QDir().mkpath(QFileInfo(settingsPath()).path());
        QFile file(settingsPath());
        file.open(QIODevice::WriteOnly);
        file.write(R"({"hasCompletedOnboarding": {"bool": true}})");
    }
    QByteArray settings() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Later starts run the program through this command (which ends by running its last argument), e.g.
    // without the capabilities that let root write anywhere.
    void runThrough(QStringList command) { through_ = std::move(command); }
    // Runs this file instead of the built program (a copy that another user can reach, say).
    void useProgram(const QString& path) { program_ = path; }

    // Starts one more instance; each keeps its own standard error.
    QProcess& start()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment_);
        if (through_.isEmpty()) {
            process->setProgram(program_);
        } else {
            process->setProgram(through_.front());
            process->setArguments(through_.mid(1) << program_);
        }
        process->start();
        processes_.push_back(std::move(process));
        return *processes_.back();
    }

    // Collects what `process` wrote to standard error until `text` is in it.
    bool waitForError(QProcess& process, const QString& text, double seconds = 20)
    {
        return pollUntil([&] {
            errors_[&process] += process.readAllStandardError();
            return QString::fromUtf8(errors_[&process]).contains(text);
        }, seconds);
    }
    QString errors(QProcess& process)
    {
        errors_[&process] += process.readAllStandardError();
        return QString::fromUtf8(errors_[&process]);
    }

    // Only to a program that runs: the process id of one that has ended is 0, which names this process group.
    static void signal(QProcess& process, int signalNumber)
    {
        if (process.processId() > 0)
            ::kill(pid_t(process.processId()), signalNumber);
    }

    ~ProgramRun()
    {
        for (auto& process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

private:
    QTemporaryDir home_;
    QProcessEnvironment environment_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::map<QProcess*, QByteArray> errors_;
    QStringList through_;
    QString program_ = QStringLiteral(TAVIREL_PROGRAM);
};

} // namespace tavirel::test
