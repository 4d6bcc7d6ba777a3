#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace kelvo;

namespace {

int CurrentNice() {
  errno = 0;
  const int Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  EXPECT_EQ(errno, 0);
  return Nice;
}

struct TOutcome {
  int Before = 0, After = 0;
  bool Result = false;
};

// Runs the call on a thread of its own, so the test process keeps its
// priority whatever the call does.
TOutcome SetOnOwnThread(int32_t Priority) {
  TOutcome O;
  std::thread([&] {
    O.Before = CurrentNice();
    O.Result = SetThreadPriority(Priority);
    O.After = CurrentNice();
  }).join();
  return O;
}

} // namespace

TEST(ThreadPriority, MapsTheScaleOntoNiceValues) {
  const int MainBefore = CurrentNice();
  const struct {
    int32_t Priority;
    int Nice;
  } Cases[] = {{-2, 10}, {-1, 5}, {0, 0}, {1, -5}, {2, -10}};
  for (const auto& C : Cases) {
    const TOutcome O = SetOnOwnThread(C.Priority);
    if (C.Nice >= O.Before) {
      // Lowering the priority (or keeping it) is always allowed.
      EXPECT_TRUE(O.Result) << C.Priority;
      EXPECT_EQ(O.After, C.Nice) << C.Priority;
    } else if (O.Result) {
      EXPECT_EQ(O.After, C.Nice) << C.Priority;
    } else {
      // Raising needs privileges this process may lack: then nothing changes.
      EXPECT_EQ(O.After, O.Before) << C.Priority;
    }
  }
  EXPECT_EQ(CurrentNice(), MainBefore);
}

TEST(ThreadPriority, ValuesOffTheScaleChangeNothing) {
  for (const int32_t Priority : {-3, 3, 7, INT32_MIN, INT32_MAX}) {
    const TOutcome O = SetOnOwnThread(Priority);
    EXPECT_FALSE(O.Result) << Priority;
    EXPECT_EQ(O.After, O.Before) << Priority;
  }
}
