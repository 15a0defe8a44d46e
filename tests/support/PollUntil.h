#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace tavirel::test {

// Processes Qt events until `done` holds or `seconds` pass; for waiting on a real service (X server,
// bus, another thread). Returns whether `done` held.
inline bool pollUntil(const std::function<bool()>& done, double seconds = 5.0)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
    return true;
}

} // namespace tavirel::test
