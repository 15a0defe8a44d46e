/*
 * Checks that work posted to MainQueue, either as a closure or as a function with a shared
 * context, waits until the main thread's posted events are delivered, then runs there in posting
 * order. It also checks that a function's context stays alive until the function has run and is
 * released afterward.
 */
#include "Platform/Time/MainQueue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace tavirel;

namespace {

struct Log {
    std::string entries;
    std::thread::id lastThread;
};

int runsOfCount = 0;
void count(void* context)
{
    EXPECT_NE(context, nullptr);
    ++runsOfCount;
}

void appendR(void* context)
{
    auto* log = static_cast<Log*>(context);
    log->entries += "r";
    log->lastThread = std::this_thread::get_id();
}

} // namespace

TEST(MainQueue, RecycledAndOrdinaryWorkRunOnTheMainThreadInPostingOrder)
{
    auto log = std::make_shared<Log>();
    std::thread other([log] {
        for (int i = 0; i < 3; ++i) {
            MainQueue::post([log] { log->entries += "f"; });
            MainQueue::post(&appendR, log);
        }
    });
    other.join();
    // Joining the poster proves all six items are queued, yet none has run.
    EXPECT_EQ(log->entries, "");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log->entries, "frfrfr");
    // appendR records its thread, so this shows the last recycled item ran on the main thread.
    EXPECT_EQ(log->lastThread, std::this_thread::get_id());
}

TEST(MainQueue, RecycledWorkKeepsItsContextUntilItRan)
{
    auto log = std::make_shared<Log>();
    const std::weak_ptr<Log> weak = log;
    // Counting relative to the runs so far keeps the check independent of earlier calls to count.
    const int runsBefore = runsOfCount;
    MainQueue::post(&count, std::move(log));
    EXPECT_FALSE(weak.expired());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runsOfCount, runsBefore + 1);
    EXPECT_TRUE(weak.expired()) << "released once run";
}
