#include "Platform/Time/MainQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <mutex>
#include <new>

namespace tavirel {

namespace {

// Work of the recycled kind, as an event. Delivered events go back to a free list instead of the heap,
// so posting one allocates nothing once as many have existed as ever wait at a time.
class RecycledWork final : public QEvent {
public:
    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    RecycledWork(void (*run)(void*), std::shared_ptr<void> context)
        : QEvent(eventType())
        , run_(run)
        , context_(std::move(context))
    {
    }

    void run() const { run_(context_.get()); }

    static void* operator new(std::size_t size)
    {
        {
            std::lock_guard lock(freeLock());
            if (FreeBlock* block = freeList()) {
                freeList() = block->next;
                return block;
            }
        }
        return ::operator new(std::max(size, sizeof(FreeBlock)));
    }

    static void operator delete(void* pointer)
    {
        if (!pointer)
            return;
        auto* block = static_cast<FreeBlock*>(pointer);
        std::lock_guard lock(freeLock());
        block->next = freeList();
        freeList() = block;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // Kept for the life of the process, like the blocks on it.
    static FreeBlock*& freeList()
    {
        static FreeBlock* list = nullptr;
        return list;
    }
    static std::mutex& freeLock()
    {
        static std::mutex lock;
        return lock;
    }

    void (*run_)(void*);
    std::shared_ptr<void> context_;
};

// Receives recycled work on the main thread. Made once and kept for the life of the process, as events
// may reach it until the very end.
class RecycledWorkReceiver final : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != RecycledWork::eventType())
            return QObject::event(event);
        static_cast<RecycledWork*>(event)->run();
        return true;
    }
};

RecycledWorkReceiver* recycledWorkReceiver(QCoreApplication* app)
{
    static RecycledWorkReceiver* const receiver = [app] {
        auto* made = new RecycledWorkReceiver;
        made->moveToThread(app->thread());
        return made;
    }();
    return receiver;
}

} // namespace

void MainQueue::post(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return; // the process is shutting down; nothing on the main thread is left to receive it
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void MainQueue::post(void (*run)(void* context), std::shared_ptr<void> context)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QCoreApplication::postEvent(recycledWorkReceiver(app), new RecycledWork(run, std::move(context)));
}

} // namespace tavirel
