#pragma once
// A Wayland desktop for the end-to-end tests: a headless sway with XWayland,
// a keyboard on its seat (a small client of the test's own, which never
// types), and the stand-in game run through Wine on XWayland, as a player's
// Wayland session runs it. sway refuses to run as root, so a test run as root
// starts it as the unprivileged user "nobody" with a private runtime folder.
// Every process it starts is ended by its id when the object goes, and Wine's
// server for the prefix with "wineserver -k".
#include "WineDesktop.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvo::test {

// Why the Wayland end-to-end test cannot run here; empty when it can.
std::string WhyNoWaylandDesktop();

class TWaylandDesktop {
public:
  // Starts sway, XWayland and the seat's keyboard, makes the Wine prefix
  // when there is none, and starts the stand-in game with Game's settings;
  // returns when the game's window has the compositor's focus. A failure
  // throws with the reason.
  explicit TWaylandDesktop(const TGameFiles& Game);
  ~TWaylandDesktop();
  TWaylandDesktop(const TWaylandDesktop&) = delete;
  TWaylandDesktop& operator=(const TWaylandDesktop&) = delete;

  std::string Scratch(const std::string& Name) const { return FDir / Name; }
  std::string GameDir() const { return Scratch("game"); }
  std::string ChatLog() const { return GameDir() + "/chat.log"; }
  std::vector<std::string> Keys() const { return FileLines(GameDir() + "/camelot-keys.txt"); }
  std::vector<std::string> Events() const { return FileLines(GameDir() + "/camelot-events.txt"); }
  std::string Input() const { return ReadFile(GameDir() + "/camelot-input.txt"); }
  bool WaitForEvent(const std::string& Event, std::chrono::milliseconds Timeout = 20s) const;
  // Appends a line to the game's chat log as the game writes it: its
  // "[hh:mm:ss] " stamp and CR LF.
  void AppendChat(const std::string& Text) const;

  // XWayland's display name (":1") and the environment of a native Wayland
  // program in this session: WAYLAND_DISPLAY, XDG_RUNTIME_DIR and DISPLAY.
  std::string XDisplayName() const { return FXDisplay; }
  std::vector<std::string> SessionEnv() const;

  // The game's X window, 0 when none is shown; XWayland's active window (0
  // while a native Wayland window has the focus).
  unsigned long GameWindow() const;
  unsigned long ActiveWindow() const;
  // The process of the window that has the compositor's focus, from sway's
  // window tree; 0 when none has it.
  pid_t FocusedPid() const;
  // Gives the compositor's focus to the game, or to the native window of
  // process Pid, and waits until it has it.
  bool FocusGame();
  bool FocusPid(pid_t Pid);

  // Shows a native Wayland window titled Title, standing for another
  // program; it records every keyboard event it gets (NativeKeys).
  pid_t ShowNativeWindow(const std::string& Title);
  std::vector<std::string> NativeKeys() const { return FileLines(Scratch("native-keys.txt")); }
  // Shows a plain X window on XWayland (class "kelvo-other"), standing for
  // another program run through XWayland, and gives it the focus; false
  // when it did not get it. XKeyPresses counts the keys it has received.
  bool ShowXWindowInFront(const std::string& Title);
  int XKeyPresses();

private:
  std::string Sway(const std::string& Command) const;
  void StartGame();

  TTempDir FDir;
  std::string FRunDir, FClientRunDir, FWaylandSocket, FXDisplay, FSwaySocket;
  std::unique_ptr<TX11Display> FX11;
  std::unique_ptr<TProcess> FSway;
  std::unique_ptr<TProcess> FSeatKeyboard;
  std::vector<std::unique_ptr<TProcess>> FNativeWindows;
  unsigned long FXWindow = 0;
  int FXKeyPresses = 0;
  std::unique_ptr<TProcess> FGame;
};

} // namespace kelvo::test
