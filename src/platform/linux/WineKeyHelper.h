#pragma once
// Our small Win32 program, run through Wine in the game's prefix, that hands
// key messages to the game's window. Wine drops synthetic X key events for a
// window that is not its foreground, so a key for the game in the background
// must come from inside Wine. The helper stays running and takes one command
// per line on its standard input, so a key costs a round trip, not a start.
#include "platform/Clock.h"
#include "platform/ProcessLauncher.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace kelvo {

struct TWineKeyHelperSettings {
  std::string HelperProgram; // the helper's .exe; empty: none was built
  std::string WineCommand = "wine";
  std::string WinePrefix; // WINEPREFIX; empty: Wine's own default
  // Further variables of the Wine that runs the game (WINEDLLPATH...), set on
  // top of this program's environment.
  TEnvironment WineEnvironment;
  // The first start of a prefix sets it up, which takes a while.
  uint32_t StartTimeoutMs = 20000;
  uint32_t AnswerTimeoutMs = 3000;
};

class TWineKeyHelper final {
public:
  // Clock must outlive the helper: its Sleep is called while an answer is
  // awaited (the program's clock keeps the window painted meanwhile).
  TWineKeyHelper(TWineKeyHelperSettings Settings, TClock& Clock);
  ~TWineKeyHelper();
  TWineKeyHelper(const TWineKeyHelper&) = delete;
  TWineKeyHelper& operator=(const TWineKeyHelper&) = delete;

  // Called before each start of the helper: may choose the Wine command,
  // prefix and environment it starts with. False (Why says why): it is not
  // started, and asked again no sooner than RetryMs later, so that a game
  // started meanwhile is found without every key looking for it.
  std::function<bool(TWineKeyHelperSettings& Settings, std::string& Why)> BeforeStart;
  static constexpr uint32_t RetryMs = 10000;

  // The handle of a top-level window of that class inside Wine (0: none);
  // nothing when the helper cannot answer (Error() says why). Starts the
  // helper on first use.
  std::optional<uint64_t> FindWindow(const std::string& ClassName);
  // Sends a key message to Window and waits until the game has handled it.
  bool SendMessage(uint64_t Window, uint32_t Msg, uint32_t WParam, uint32_t LParam);
  // Whether a window of the game's process is Wine's foreground window: the
  // only windows typed keys may reach. Nothing when the helper cannot answer.
  std::optional<bool> GameInFront();
  // One key event into Wine's input stream (SendInput), checked by the helper
  // to reach the game only: false with Error() "the game is not in front"
  // when another window has the focus, or with the helper's failure.
  bool Input(uint8_t Vk, uint8_t Scan, uint32_t Flags);
  // Wine's foreground window (0: none) and a window's title, as the game's
  // windows are known inside Wine; nothing when the helper cannot answer.
  std::optional<uint64_t> ForegroundWindow();
  std::optional<std::string> WindowTitle(uint64_t Window);
  static constexpr const char* NotInFront = "the game is not in front";
  // Why the last call failed.
  const std::string& Error() const { return FError; }
  // What the helper is started with (the last start's Wine once started).
  const TWineKeyHelperSettings& Settings() const { return FSettings; }
  // Set when the helper cannot be started at all (no helper built, no Wine):
  // later calls fail at once with the same reason.
  bool Unusable() const { return FUnusable; }

private:
  bool EnsureRunning();
  std::optional<std::string> Ask(const std::string& Command, uint32_t TimeoutMs);
  // A command answered by "hwnd <n>".
  std::optional<uint64_t> AskWindow(const std::string& Command);
  std::optional<std::string> ReadLine(uint32_t TimeoutMs);
  void Stop();
  bool Fail(const std::string& Why);

  TWineKeyHelperSettings FSettings;
  TClock& FClock;
  pid_t FPid = -1;
  int FToHelper = -1;
  int FFromHelper = -1;
  std::string FBuffer;
  std::string FError;
  bool FUnusable = false;
  bool FRefused = false; // BeforeStart said no, at FRefusedTick
  uint32_t FRefusedTick = 0;
};

} // namespace kelvo
