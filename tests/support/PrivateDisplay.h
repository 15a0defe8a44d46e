#pragma once

// An X server of a test's own, beside the test services' display, for what the services' one cannot be:
// a display that ends under the program, or a screen of another size.

#include "support/PollUntil.h"

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdlib>

#include <xcb/xcb.h>

namespace tavirel::test {

// The display of an X server of the test's own: the test services' display plus 1000 (plus 3000, 5000 …
// where that one is taken; the thousands between are for a relay in front of it, as the display-loss
// test puts one). The services' displays, a parallel run's included, stay below 1000 (see
// scripts/lib/services.sh), and screen-look keeps to 200–260, so no other job is about to take it; a
// lock file says that another test run of the same services display holds it right now.
inline int privateDisplayNumber()
{
    const QByteArray services = qgetenv("DISPLAY");
    bool isNumber = false;
    const int base = services.mid(1).split('.').front().toInt(&isNumber);
    if (!services.startsWith(':') || !isNumber)
        return -1;
    for (int number = base + 1000; number < 10000; number += 2000)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return number;
    return -1;
}

// An X server of the test's own, with a tray: one that can be taken away as a session's end does, or
// whose screen has a size of the test's choosing. Started alone, Xvfb resets each time its last client
// leaves, and a reset drops, without a word, every connection still in its setup: trayer's ("cannot open
// display", and it ends) while the test asks whether the tray is up. A session's server rarely resets
// under the program (the session's other clients hold it), and this one does not, unless a test asks
// for one that does.
class PrivateDisplay {
public:
    enum class Resets { never, asItsLastClientLeaves };

    // `screen` is Xvfb's screen 0, width × height × depth.
    explicit PrivateDisplay(const QStringList& serverArguments = { }, bool withTray = true, Resets resets = Resets::never,
                            const QString& screen = QStringLiteral("1280x800x24"))
    {
        const int number = privateDisplayNumber();
        if (number < 0)
            return;
        name_ = QStringLiteral(":%1").arg(number);
        QStringList arguments { name_, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp" };
        if (resets == Resets::never)
            arguments << "-noreset";
        // The server writes the display's number once it takes clients.
        server_.start(QStringLiteral("Xvfb"), arguments + serverArguments);
        QByteArray written;
        ready_ = server_.waitForStarted(30000) && pollUntil([&] {
            written += server_.readAllStandardOutput();
            return written.endsWith('\n') || server_.state() == QProcess::NotRunning;
        }, 30) && written.trimmed() == QByteArray::number(number);
        if (ready_ && withTray && !QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("DISPLAY", name_);
            tray_.setProcessEnvironment(environment);
            tray_.start(QStringLiteral("trayer"), { "--edge", "top", "--align", "right", "--widthtype", "request" });
        }
    }
    ~PrivateDisplay() { end(); }

    bool ready() const { return ready_; }
    // Waits until the tray owns its selection, where a program would otherwise rightly find none; false,
    // with what trayer said, where it ends first or takes longer than a loaded machine could explain.
    bool waitForTray(QString* trayerSaid)
    {
        const bool up = pollUntil([&] { return trayIsUp() || tray_.state() == QProcess::NotRunning; }, 60) && trayIsUp();
        if (!up)
            *trayerSaid = QString::fromLocal8Bit(tray_.readAllStandardError() + tray_.readAllStandardOutput());
        return up;
    }
    QString name() const { return name_; }
    // The X server goes, and every client's connection breaks.
    void end()
    {
        for (QProcess* process : { &tray_, &server_ })
            stop(*process);
        if (watch_) {
            xcb_disconnect(watch_);
            watch_ = nullptr;
        }
    }
private:
    // Asked on one connection held from the first question on: a connection opened and closed at each
    // question keeps the server busy with them while trayer starts.
    bool trayIsUp()
    {
        if (watch_ && xcb_connection_has_error(watch_)) {
            xcb_disconnect(watch_);
            watch_ = nullptr;
        }
        if (!watch_)
            watch_ = xcb_connect(name_.toLocal8Bit().constData(), nullptr);
        const QByteArray selection = "_NET_SYSTEM_TRAY_S0";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(watch_,
            xcb_intern_atom(watch_, 0, uint16_t(selection.size()), selection.constData()), nullptr);
        xcb_get_selection_owner_reply_t* owner = atom
            ? xcb_get_selection_owner_reply(watch_, xcb_get_selection_owner(watch_, atom->atom), nullptr)
            : nullptr;
        const bool up = owner && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
        return up;
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QString name_;
    QProcess server_;
    QProcess tray_;
    xcb_connection_t* watch_ = nullptr;
    bool ready_ = false;
};

} // namespace tavirel::test
