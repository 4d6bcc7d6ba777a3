/*
 * Runs the Linux random source and process launcher against the real system. The launcher returns
 * an empty string once a program has started and an error text otherwise. It does not wait for the
 * program to finish, so the tests poll for a file the program makes in a temporary folder.
 */
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/LinuxRandom.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace kelvo {
namespace {

TEST(LinuxRandom, StaysInRangeAndRepeatsFromASeed) {
  TLinuxRandom R;
  std::set<int32_t> Seen;
  // With ten equally likely values, the chance that 2000 draws miss one is about 10 to the power
  // of -90, so the count of ten below is not a matter of luck.
  for (int I = 0; I < 2000; ++I) {
    const int32_t N = R.Next(10);
    ASSERT_GE(N, 0);
    ASSERT_LT(N, 10);
    Seen.insert(N);
  }
  EXPECT_EQ(Seen.size(), 10u); // every value comes up
  EXPECT_EQ(R.Next(1), 0);
  // Zero and negative limits leave no valid range and yield 0.
  EXPECT_EQ(R.Next(0), 0);
  EXPECT_EQ(R.Next(-5), 0);

  std::vector<int32_t> First, Second;
  R.Seed(42);
  for (int I = 0; I < 20; ++I)
    First.push_back(R.Next(1000));
  R.Seed(42);
  for (int I = 0; I < 20; ++I)
    Second.push_back(R.Next(1000));
  EXPECT_EQ(First, Second);
}

// Waits (up to a generous limit) for a file a started program makes.
bool AppearsSoon(const std::filesystem::path& File) {
  // At most 1000 waits of 10 ms, about ten seconds. The check after the loop counts a file that
  // appears during the last wait.
  for (int I = 0; I < 1000 && !std::filesystem::exists(File); ++I)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return std::filesystem::exists(File);
}

TEST(LinuxProcessLauncher, ArgumentsReachTheProgramAsTheyAreInItsFolder) {
  test::TTempDir Dir;
  TLinuxProcessLauncher Launcher;
  // A shell would split this name and run the rest.
  const std::string Odd = "a b; touch injected $(echo x)";
  EXPECT_EQ(Launcher.Start("touch", {Odd}, Dir.Path()), "");
  EXPECT_TRUE(AppearsSoon(Dir / Odd));
  // Looked for after the odd file has appeared, so the program has already run.
  EXPECT_FALSE(std::filesystem::exists(Dir / "injected"));
}

TEST(LinuxProcessLauncher, GivenVariablesReplaceThisProgramsAndTheRestIsKept) {
  test::TTempDir Dir;
  TLinuxProcessLauncher Launcher;
  ASSERT_EQ(setenv("KELVO_TEST_KEPT", "kept", 1), 0);
  ASSERT_EQ(setenv("KELVO_TEST_SET", "old", 1), 0);
  // KELVO_TEST_SET is given twice, and the later value wins. The shell writes env.tmp and renames
  // it, so env.txt never appears half written.
  EXPECT_EQ(
      Launcher.Start(
          "sh",
          {"-c", "printf '%s|%s|%s' \"$KELVO_TEST_KEPT\" \"$KELVO_TEST_SET\" "
                 "\"$KELVO_TEST_NEW\" > env.tmp && mv env.tmp env.txt"},
          Dir.Path(),
          {{"KELVO_TEST_SET", "first"}, {"KELVO_TEST_NEW", "a b;c"}, {"KELVO_TEST_SET", "new"}}),
      "");
  ASSERT_TRUE(AppearsSoon(Dir / "env.txt"));
  EXPECT_EQ(test::ReadFile(Dir / "env.txt"), "kept|new|a b;c");
  // An equals sign in a name would be ambiguous: "A=B=x" reads as A with the value "B=x".
  EXPECT_EQ(Launcher.Start("true", {}, Dir.Path(), {{"A=B", "x"}}),
            "Cannot start true: invalid environment variable name \"A=B\"");
  unsetenv("KELVO_TEST_KEPT");
  unsetenv("KELVO_TEST_SET");
}

TEST(LinuxProcessLauncher, WhatCannotStartSaysWhy) {
  test::TTempDir Dir;
  TLinuxProcessLauncher Launcher;
  EXPECT_EQ(Launcher.Start("kelvo-no-such-program", {}, Dir.Path()),
            "Cannot start kelvo-no-such-program: No such file or directory");
  // An unusable folder has its own message, so it is not mistaken for a missing program.
  EXPECT_EQ(Launcher.Start("touch", {"x"}, Dir / "missing"),
            "Cannot use folder " + (Dir / "missing") + ": No such file or directory");
  EXPECT_EQ(Launcher.Start("", {}, ""), "No program named");
}

} // namespace
} // namespace kelvo
