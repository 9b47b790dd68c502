/*
 * Checks that the millisecond clock starts near zero in a young process and advances by at least
 * 20 across a 30 ms sleep.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/process_clock.h"

namespace {

TEST(ProcessClock, CountsFromTheProcessStart) {
  const long long first = plat::MillisecondsSinceProcessStart();
  ASSERT_GE(first, 0);
  EXPECT_LT(first, 120'000) << "a test program is younger than its timeout";
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_GE(plat::MillisecondsSinceProcessStart(), first + 20);
}

}  // namespace
