#include "Platform/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <QStringList>

using namespace tavirel;

TEST(NotificationCenter, PostReachesObserversOfTheNameInOrderUntilTheirTokenGoes)
{
    NotificationCenter center;
    QStringList heard;
    auto first = center.addObserver("tavirelDialTick", [&](const QVariantMap& info) {
        heard << "first " + info.value("target").toString();
    });
    auto second = center.addObserver("tavirelDialTick", [&](const QVariantMap&) { heard << "second"; });
    auto other = center.addObserver("tavirelAdjustment", [&](const QVariantMap&) { heard << "other"; });

    center.post("tavirelDialTick", { { "target", "volume" } });
    EXPECT_EQ(heard, (QStringList { "first volume", "second" }));

    heard.clear();
    first.reset();
    center.post("tavirelDialTick");
    EXPECT_EQ(heard, (QStringList { "second" }));
}

// An observer whose owner goes away during a post (a window closing on the first notification, say)
// must not be called afterwards: its handler may point into the owner.
TEST(NotificationCenter, AnObserverRemovedDuringAPostIsNotCalled)
{
    NotificationCenter center;
    struct Owner {
        NotificationCenter::ObserverToken token;
        QStringList* heard;
    };
    QStringList heard;
    auto owner = std::make_unique<Owner>(Owner { nullptr, &heard });
    NotificationCenter::ObserverToken added;

    auto closer = center.addObserver("tavirelPlayPause", [&](const QVariantMap&) {
        heard << "closer";
        owner.reset();
        // Observers added during a post hear only the next one.
        added = center.addObserver("tavirelPlayPause", [&](const QVariantMap&) { heard << "added"; });
    });
    Owner* raw = owner.get();
    owner->token = center.addObserver("tavirelPlayPause", [raw](const QVariantMap&) { *raw->heard << "owner"; });

    center.post("tavirelPlayPause");
    EXPECT_EQ(heard, (QStringList { "closer" }));

    heard.clear();
    closer.reset();
    center.post("tavirelPlayPause");
    EXPECT_EQ(heard, (QStringList { "added" }));
}

TEST(NotificationCenter, TokensOutlivingTheCenterAreHarmless)
{
    NotificationCenter::ObserverToken token;
    int heard = 0;
    {
        NotificationCenter center;
        token = center.addObserver("tavirelDialTick", [&](const QVariantMap&) { ++heard; });
        center.post("tavirelDialTick", { });
    }
    // Dropping the token after its center is gone must neither crash nor touch freed memory (the
    // sanitizer run of the unit tests watches this one).
    token.reset();
    EXPECT_EQ(heard, 1);
}
