#include "ui/tray_retry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace zentaric {
namespace {

using std::chrono::milliseconds;

std::vector<long long> Waits(TrayRetry& retry, int count) {
  std::vector<long long> waits;
  for (int i = 0; i < count; ++i) waits.push_back(retry.Next().count());
  return waits;
}

TEST(TrayRetry, DoublesFromOneSecondToHalfAMinuteAndStaysThere) {
  TrayRetry retry;
  EXPECT_EQ(Waits(retry, 9), (std::vector<long long>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000}));
}

TEST(TrayRetry, OtherWaitsFollowTheSameRule) {
  struct Case {
    const char* what;
    milliseconds first, longest;
    std::vector<long long> waits;
  };
  const Case cases[] = {
      {"a cap that is a doubling", milliseconds{50}, milliseconds{400}, {50, 100, 200, 400, 400}},
      {"a cap between doublings", milliseconds{30}, milliseconds{100}, {30, 60, 100, 100, 100}},
      {"the cap is the first wait", milliseconds{70}, milliseconds{70}, {70, 70, 70, 70, 70}},
      {"a cap below the first wait is raised to it", milliseconds{70}, milliseconds{10}, {70, 70, 70, 70, 70}},
      {"no wait at all becomes 1 ms", milliseconds{0}, milliseconds{4}, {1, 2, 4, 4, 4}},
      {"a negative wait too", milliseconds{-5}, milliseconds{2}, {1, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrayRetry retry(c.first, c.longest);
    EXPECT_EQ(Waits(retry, 5), c.waits);
  }
}

TEST(TrayRetry, RestartBeginsWithTheFirstWaitAgain) {
  TrayRetry retry(milliseconds{10}, milliseconds{1000});
  EXPECT_EQ(Waits(retry, 4), (std::vector<long long>{10, 20, 40, 80}));
  retry.Restart();
  EXPECT_EQ(Waits(retry, 3), (std::vector<long long>{10, 20, 40}));
  retry.Restart();
  retry.Restart();
  EXPECT_EQ(retry.Next().count(), 10);
}

TEST(TrayRetry, ALongSessionNeverGoesPastTheCapNorWrapsAround) {
  // A cap near the type's limit: doubling the wait itself would overflow.
  const milliseconds huge{milliseconds::max().count() / 3 * 2};
  TrayRetry retry(milliseconds{1}, huge);
  milliseconds before{0};
  for (int i = 0; i < 200; ++i) {
    const milliseconds wait = retry.Next();
    ASSERT_GE(wait, before) << "try " << i;
    ASSERT_LE(wait, huge) << "try " << i;
    before = wait;
  }
  EXPECT_EQ(before, huge);
}

}  // namespace
}  // namespace zentaric
