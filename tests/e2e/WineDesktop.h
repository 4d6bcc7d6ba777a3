#pragma once
// The desktop of the end-to-end tests: a window manager (openbox) on the X
// display the test command provides (xvfb-run), a Wine prefix kept in the
// build folder, and the stand-in game started through Wine in a scratch
// folder. Every process it starts is ended by its id when the object goes,
// and Wine's server for the prefix with "wineserver -k".
#include "TestUtil.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay;

namespace kelvo {
class TX11Display;
}

namespace kelvo::test {

using namespace std::chrono_literals;

// A program started without a shell, its output appended to a log file.
class TProcess {
public:
  TProcess(const std::vector<std::string>& Args, const std::vector<std::string>& Env,
           const std::string& Dir, const std::string& OutputFile);
  // Ends the program if it still runs (Stop).
  ~TProcess();
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // The exit status once the program has ended within Timeout.
  std::optional<int> Wait(std::chrono::milliseconds Timeout);
  // SIGTERM, and SIGKILL when it has not ended a second later.
  void Stop();

private:
  pid_t FPid = -1;
  bool FReaped = false;
};

// Polls Done every 20 ms until it holds or Timeout has passed.
bool WaitUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout);

// Lines of a text file, without their line ends (CR LF or LF).
std::vector<std::string> FileLines(const std::string& Path);

// Why the end-to-end tests cannot run here; empty when they can.
std::string WhyNoWineDesktop();

struct TGameFiles {
  // The stand-in's start-up settings (camelot.ini beside camelot.exe).
  std::string Ini;
};

class TWineDesktop {
public:
  // Starts openbox, makes the prefix when there is none, and starts the
  // stand-in game with Game's settings in a fresh folder; returns when its
  // window is the active one. A failure throws with the reason.
  explicit TWineDesktop(const TGameFiles& Game);
  ~TWineDesktop();
  TWineDesktop(const TWineDesktop&) = delete;
  TWineDesktop& operator=(const TWineDesktop&) = delete;

  // The game's folder: camelot.exe, chat.log and the stand-in's records.
  std::string GameDir() const { return FDir.Path().string() + "/game"; }
  std::string Scratch(const std::string& Name) const { return FDir / Name; }
  std::string ChatLog() const { return GameDir() + "/chat.log"; }
  std::vector<std::string> Keys() const { return FileLines(GameDir() + "/camelot-keys.txt"); }
  std::vector<std::string> Events() const { return FileLines(GameDir() + "/camelot-events.txt"); }
  std::string Input() const { return ReadFile(GameDir() + "/camelot-input.txt"); }
  bool HasEvent(const std::string& Event) const;
  // Waits until the stand-in has recorded Event; false when it did not in time.
  bool WaitForEvent(const std::string& Event, std::chrono::milliseconds Timeout = 20s) const;

  // The environment that runs a Windows program in the test prefix.
  static std::vector<std::string> WineEnv();
  static std::string Prefix();
  // Makes the test prefix when there is none; Wine's output goes to LogFile.
  static void EnsurePrefix(const std::string& LogFile);

  _XDisplay* Display() const { return FDisplay; }
  // X errors seen on any connection of the test program so far.
  static int XErrorCount();
  // The X window of the game (its client window), 0 when none is shown.
  unsigned long GameWindow() const;
  unsigned long ActiveWindow() const;
  // Asks the window manager to activate Window and waits until it is.
  bool Activate(unsigned long Window);
  // A plain mapped X window titled Title, standing for another program.
  unsigned long MakeWindow(const std::string& Title);

  // Starts the stand-in game through Wine in its folder (the constructor
  // does this once; a relaunch by the program under test starts another).
  void StartGame();
  // The game process of the last StartGame; it ends by itself on /quit or
  // after the lost connection.
  TProcess& Game() { return *FGame; }

private:
  TTempDir FDir;
  _XDisplay* FDisplay = nullptr;
  // The backend's own view of the desktop: which window is the game's,
  // which is active.
  std::unique_ptr<TX11Display> FX11;
  std::vector<unsigned long> FWindows;
  std::unique_ptr<TProcess> FWindowManager;
  std::unique_ptr<TProcess> FGame;
};

} // namespace kelvo::test
