/*
 * Checks that KeyDownTimestampHolder keeps the latest recorded time rather than the largest, and
 * reports Uptime::never before any record and after reset.
 */
#include "Services/KeyDownTimestampHolder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavirel;

TEST(KeyDownTimestampHolder, HoldsTheLatestRecordUntilReset)
{
    KeyDownTimestampHolder holder;
    EXPECT_EQ(holder.timestamp(), Uptime::never);
    // The elapsed time since never is positive infinity.
    EXPECT_TRUE(std::isinf(50.0 - holder.timestamp()) && 50.0 - holder.timestamp() > 0) << "no key-down: infinitely long ago";
    holder.record(12.5);
    holder.record(10.0); // an earlier time still replaces the stored one
    EXPECT_EQ(holder.timestamp(), 10.0);
    holder.reset();
    EXPECT_EQ(holder.timestamp(), Uptime::never);
}
