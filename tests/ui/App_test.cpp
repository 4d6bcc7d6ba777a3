// The desktop program itself, started as a user or a script would start it.
#include "ChildProcess.h"
#include "TestLocale.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace kelvo::test {
namespace {

// Only a hung program takes this long; a line normally comes within a tick.
constexpr std::chrono::seconds Timeout(30);

// A copy of the program in a scratch folder, so that the settings file it
// writes beside itself lands there too.
class TAppTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::copy_file(KELVO_GUI_EXE, Exe());
    std::filesystem::create_directory(Dir / "config");
  }
  std::string Exe() const { return Dir / "kelvo"; }
  std::vector<std::string> Env() const {
    return {"QT_QPA_PLATFORM=offscreen", "HOME=" + (Dir / "config"),
            "XDG_CONFIG_HOME=" + (Dir / "config")};
  }

  TTempDir Dir;
};

TEST_F(TAppTest, PrintLogWritesEachLineAsItIsLoggedFromTheFirst) {
  const std::string Log = Dir / "chat.log";
  WriteFile(Log, "[10:00:00] (Region) You have entered Old Zone.\r\n");
  TChildProcess Kelvo({Exe(), "--follow", "--print-log", Log}, Env(), Dir.Path());
  // The style profile is described while the window is being made.
  ASSERT_EQ(Kelvo.ReadLine(Timeout), "Style Profile: Default");
  // Following starts once the window runs: lines are appended until one is
  // read, while the program goes on running.
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  bool Seen = false;
  for (int N = 1; !Seen && std::chrono::steady_clock::now() < Deadline; ++N) {
    AppendFile(Log, "[10:00:01] (Region) You have entered Zone " + std::to_string(N) + ".\r\n");
    for (auto Line = Kelvo.ReadLine(std::chrono::seconds(2)); Line && !Seen;
         Line = Kelvo.ReadLine(std::chrono::milliseconds(100)))
      Seen = Line->starts_with("(Region) You have entered Zone ");
  }
  EXPECT_TRUE(Seen);
}

// --print-log writes UTF-8: the game's Latin-1 text and the locale's month
// names alike.
TEST_F(TAppTest, PrintLogWritesTheLocalesMonthNamesAndTheGamesTextInUtf8) {
  const struct {
    const char* Locale;
    const char* Month;
  } Cases[] = {{"de_DE.UTF-8", "M\u00e4r"}, {"ru_RU.UTF-8", "\u043c\u0430\u0440"}};
  for (const auto& C : Cases)
    if (const std::string Why = TTestLocales::Build(C.Locale); !Why.empty())
      GTEST_SKIP() << Why;
  const std::string Log = Dir / "chat.log";
  WriteFile(Log, "*** Chat Log Opened: Sun Mar 01 19:02:11 2026\r\n"
                 "[19:02:14] (Region) You have entered \xC9t\xE9.\r\n");
  for (const auto& C : Cases) {
    std::vector<std::string> Env = this->Env();
    Env.push_back("LOCPATH=" + TTestLocales::Folder());
    Env.push_back(std::string("LC_ALL=") + C.Locale);
    TChildProcess Kelvo({Exe(), "--quit-after-parse", "--print-log", Log}, Env, Dir.Path());
    EXPECT_TRUE(
        Kelvo.WaitForLine(std::string("Session started: 01 ") + C.Month + " @ 19:02", Timeout))
        << C.Locale;
    EXPECT_EQ(Kelvo.ReadLine(Timeout), "(Region) You have entered \u00c9t\u00e9") << C.Locale;
  }
}

} // namespace
} // namespace kelvo::test
