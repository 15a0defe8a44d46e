#include "Platform/Time/MainQueue.h"

#include <QCoreApplication>

namespace tavirel {

void MainQueue::post(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return; // the process is shutting down; nothing on the main thread is left to receive it
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

} // namespace tavirel
