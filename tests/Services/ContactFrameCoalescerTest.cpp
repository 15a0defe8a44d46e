/*
 * Tests ContactFrameCoalescer. It takes touchpad contact frames from any thread and passes the
 * newest one to `deliver` on the main thread through a posted drain, which these tests run by
 * sending Qt's posted events. In every test each submit reports a usable-finger count and the
 * uptime to onFrameCount, even for a frame that is replaced before delivery. A waiting frame is
 * overwritten by the next one. A frame submitted inside `deliver` is delivered by the same drain.
 * Empty frames after the first empty one are not delivered. The pending drain keeps the coalescer
 * alive.
 */
#include "Services/ContactFrameCoalescer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>
#include "Platform/Time/ManualUptime.h"

using namespace tavirel;

namespace {

// With the defaults, the contact counts as a usable finger: x 0.5, y fixed at 0.5, size 1 and
// major axis 10.
TrackpadContact contact(int32_t id, float x = 0.5f, float size = 1.0f, float majorAxis = 10.0f)
{
    return { id, 1, x, 0.5f, size, majorAxis };
}

// Collects each delivered frame, the thread it arrived on, and each (count, uptime) report.
struct Recorder {
    std::vector<ContactFrameCoalescer::Frame> delivered;
    std::vector<std::thread::id> deliveredOn;
    std::vector<std::pair<int64_t, double>> counts;

    void attach(ContactFrameCoalescer& coalescer)
    {
        coalescer.deliver = [this](const ContactFrameCoalescer::Frame& frame) {
            delivered.push_back(frame);
            deliveredOn.push_back(std::this_thread::get_id());
        };
        coalescer.onFrameCount = [this](int64_t count, double uptime) { counts.emplace_back(count, uptime); };
    }
};

void submit(ContactFrameCoalescer& coalescer, const ContactFrameCoalescer::Frame& frame)
{
    coalescer.submit(frame);
}

// Runs the drain posted to the main thread's event queue. Until it runs, nothing is delivered.
void runMainQueue()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

TEST(ContactFrameCoalescer, TheNewestFrameReplacesOneThatStillWaits)
{
    ManualUptime uptime(7.0);
    auto coalescer = std::make_shared<ContactFrameCoalescer>(uptime);
    Recorder recorder;
    recorder.attach(*coalescer);

    submit(*coalescer, { contact(1) });
    // Replaces frame 1 before any drain has run.
    submit(*coalescer, { contact(2) });
    runMainQueue();
    ASSERT_EQ(recorder.delivered.size(), 1u);
    EXPECT_EQ(recorder.delivered[0].at(0).id, 2);
    EXPECT_EQ(recorder.counts.size(), 2u) << "every frame is counted, also a replaced one";

    // A frame stored while the drain runs is delivered by the same drain.
    coalescer->deliver = [&](const ContactFrameCoalescer::Frame& frame) {
        recorder.delivered.push_back(frame);
        // Submitting from inside `deliver` stores frame 4 while the drain is running.
        if (frame.at(0).id == 3)
            submit(*coalescer, { contact(4) });
    };
    submit(*coalescer, { contact(3) });
    runMainQueue();
    ASSERT_EQ(recorder.delivered.size(), 3u);
    EXPECT_EQ(recorder.delivered[2].at(0).id, 4);
    // takeLatest returns null once nothing waits, so that drain left no frame behind.
    EXPECT_EQ(coalescer->takeLatest(), nullptr);
}

TEST(ContactFrameCoalescer, AnIdlePadCostsTheMainThreadNothingAfterTheFirstEmptyFrame)
{
    ManualUptime uptime;
    auto coalescer = std::make_shared<ContactFrameCoalescer>(uptime);
    Recorder recorder;
    recorder.attach(*coalescer);

    submit(*coalescer, { contact(1) });
    runMainQueue();
    // The first empty frame after contacts is delivered. The four empty frames after it are only
    // counted, each with a finger count of 0.
    for (int i = 0; i < 5; ++i) {
        submit(*coalescer, { });
        runMainQueue();
    }
    ASSERT_EQ(recorder.delivered.size(), 2u);
    EXPECT_TRUE(recorder.delivered[1].empty());
    ASSERT_EQ(recorder.counts.size(), 6u);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(recorder.counts[i].first, 0);

    submit(*coalescer, { contact(2) });
    // The empty frame follows contacts, so it replaces the waiting frame 2 and is the one
    // delivered.
    submit(*coalescer, { });
    runMainQueue();
    ASSERT_EQ(recorder.delivered.size(), 3u) << "an empty frame after contacts is stored even while a drain waits";
    EXPECT_TRUE(recorder.delivered[2].empty());
}

TEST(ContactFrameCoalescer, CountsUsableFingersButNoPalmsAndKeepsThemInTheFrame)
{
    ManualUptime uptime(42.0);
    auto coalescer = std::make_shared<ContactFrameCoalescer>(uptime);
    Recorder recorder;
    recorder.attach(*coalescer);

    // Contacts 1, 2 (x 1.05) and 6 (size 2.9, major axis 14.9) are counted. Contacts 3 (size 3.0),
    // 4 (major axis 15) and 5 (x 1.0501) are not, which gives a count of 3.
    submit(*coalescer, { contact(1), contact(2, 1.05f), contact(3, 0.5f, 3.0f), contact(4, 0.5f, 1.0f, 15.0f),
        contact(5, 1.0501f), contact(6, 0.5f, 2.9f, 14.9f) });
    runMainQueue();
    ASSERT_EQ(recorder.counts.size(), 1u);
    EXPECT_EQ(recorder.counts[0], std::make_pair(int64_t { 3 }, 42.0));
    ASSERT_EQ(recorder.delivered.size(), 1u);
    // All six contacts, the uncounted ones included, reach `deliver`.
    EXPECT_EQ(recorder.delivered[0].size(), 6u);
}

TEST(ContactFrameCoalescer, HandsFramesFromTheReaderThreadToTheMainThreadAndOutlivesItsOwner)
{
    auto coalescer = std::make_shared<ContactFrameCoalescer>(Uptime::system());
    Recorder recorder;
    recorder.attach(*coalescer);
    // The lambda captures a copy of the shared pointer, so the reader thread keeps the coalescer
    // alive while it submits.
    std::thread reader([coalescer] {
        for (int i = 1; i <= 100; ++i)
            submit(*coalescer, { contact(i) });
    });
    // All 100 frames are stored before any drain runs, so only the last one survives.
    reader.join();
    std::weak_ptr<ContactFrameCoalescer> weak = coalescer;
    coalescer.reset(); // the posted drain holds it
    EXPECT_FALSE(weak.expired());
    // Running the drain releases its hold, and the coalescer is destroyed.
    runMainQueue();
    EXPECT_TRUE(weak.expired());
    ASSERT_EQ(recorder.delivered.size(), 1u);
    EXPECT_EQ(recorder.delivered[0].at(0).id, 100);
    EXPECT_EQ(recorder.deliveredOn[0], std::this_thread::get_id());
    EXPECT_EQ(recorder.counts.size(), 100u);
}
