#include "WaylandDesktop.h"

#include "platform/linux/X11Keyboard.h"

#include <nlohmann/json.hpp>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvo::test {

namespace fs = std::filesystem;

namespace {
// The unprivileged user sway runs as when the tests run as root.
constexpr uid_t NobodyId = 65534;

bool Exists(const std::string& Path) {
  return !Path.empty() && fs::exists(Path);
}

// Waits until File holds Line as one of its lines.
bool WaitForLine(const std::string& File, const std::string& Line,
                 std::chrono::milliseconds Timeout) {
  // The file is read afresh on each poll and a line must match in full, so a half-written line
  // does not count. A line that was there before the call satisfies it at once.
  return WaitUntil(
      [&] {
        for (const std::string& L : FileLines(File))
          if (L == Line)
            return true;
        return false;
      },
      Timeout);
}

// XWayland lets in only the user who runs the compositor. When that is
// nobody, a connection of nobody's allows root too (the test itself, Wine,
// Kelvo), as xhost +si:localuser:root would. True once it has.
bool LetRootIn(const std::string& Name) {
  // Dropping root cannot be undone within a process, so a child does it and the test keeps its own
  // identity. The child leaves through _exit, which skips the exit handlers and stream flushing it
  // inherited from the test.
  const pid_t Pid = fork();
  if (Pid < 0)
    return false;
  if (Pid == 0) {
    // The user id goes last: once it is nobody's, the process may no longer change its groups or
    // group id.
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0)
      _exit(1);
    Display* D = XOpenDisplay(Name.c_str());
    if (!D)
      _exit(2);
    XServerInterpretedAddress User{};
    User.type = const_cast<char*>("localuser");
    // The lengths count characters without the closing null: 9 for "localuser", 4 for "root".
    User.typelength = 9;
    User.value = const_cast<char*>("root");
    User.valuelength = 4;
    XHostAddress Host{};
    Host.family = FamilyServerInterpreted;
    Host.length = sizeof User;
    Host.address = reinterpret_cast<char*>(&User);
    XAddHost(D, &Host);
    // XAddHost only queues the request; the round trip has the server handle it before the child
    // exits and the parent tries to connect.
    XSync(D, False);
    XCloseDisplay(D);
    _exit(0);
  }
  int Exit = 0;
  waitpid(Pid, &Exit, 0);
  return WIFEXITED(Exit) && WEXITSTATUS(Exit) == 0;
}
} // namespace

// Returns the first missing requirement as a reason to skip, or an empty string when the session
// can be started. setpriv matters only for root, since only then does the constructor switch users
// for sway.
std::string WhyNoWaylandDesktop() {
  if (!Exists(KELVO_SWAY) || !Exists(KELVO_SWAYMSG))
    return "sway is not installed (package sway)";
  if (!Exists(KELVO_XWAYLAND))
    return "XWayland is not installed (package xwayland)";
  if (!Exists(KELVO_SEAT_CLIENT))
    return "the test's Wayland client was not built (packages libwayland-dev, wayland-protocols)";
  if (std::string(KELVO_GUI_EXE).empty())
    return "the desktop program is not built (KELVO_BUILD_GUI is off)";
  if (!Exists(std::string(KELVO_QT_PLUGINS) + "/platforms/libqwayland-generic.so"))
    return "Qt's Wayland platform is not installed (package qt6-wayland)";
  if (geteuid() == 0 && !Exists(KELVO_SETPRIV))
    return "sway refuses root and setpriv is missing (package util-linux)";
  if (std::string(KELVO_WINE).empty() || std::string(KELVO_WINESERVER).empty())
    return "Wine is not installed (packages wine, wine64)";
  if (std::string(KELVO_STANDIN_EXE).empty() || std::string(KELVO_KEYHELPER_EXE).empty())
    return "the Windows programs were not built (package gcc-mingw-w64-x86-64)";
  return "";
}

TWaylandDesktop::TWaylandDesktop(const TGameFiles& Game) {
  // sway's user must reach its runtime folder inside the scratch folder.
  chmod(FDir.Path().c_str(), 0711);
  // There are two runtime folders because sway may run as another user: when the test is root, the
  // first is handed to nobody and the second stays with the test for its client programs.
  FRunDir = Scratch("run");
  FClientRunDir = Scratch("client-run");
  fs::create_directories(FRunDir);
  fs::create_directories(FClientRunDir);
  chmod(FRunDir.c_str(), 0700);
  chmod(FClientRunDir.c_str(), 0700);
  const bool Root = geteuid() == 0;
  if (Root && chown(FRunDir.c_str(), NobodyId, NobodyId) != 0)
    throw std::runtime_error("cannot hand the runtime folder to nobody");

  // No bar, no wallpaper, no key bindings; XWayland from the start. sway
  // tells the test its sockets and XWayland's display through a file.
  const std::string Config = FRunDir + "/config";
  const std::string Names = FRunDir + "/session.txt";
  // The three lines are written to a .part file and then renamed, so the wait below sees either no
  // session file or a complete one. Their order, Wayland socket, X display, sway socket, is what
  // the Session indexes rely on.
  WriteFile(Config, "xwayland force\n"
                    "exec printf '%s\\n%s\\n%s\\n' \"$WAYLAND_DISPLAY\" \"$DISPLAY\" "
                    "\"$SWAYSOCK\" > " +
                        Names + ".part && mv " + Names + ".part " + Names + "\n");
  chmod(Config.c_str(), 0644);
  std::vector<std::string> Args = {KELVO_SWAY, "--config", Config};
  // Put in front, this makes the command "setpriv --reuid=65534 --regid=65534 --clear-groups sway
  // --config ...", so sway itself starts as nobody.
  if (Root)
    Args.insert(Args.begin(), {KELVO_SETPRIV, "--reuid=" + std::to_string(NobodyId),
                               "--regid=" + std::to_string(NobodyId), "--clear-groups"});
  FSway = std::make_unique<TProcess>(
      Args,
      std::vector<std::string>{"XDG_RUNTIME_DIR=" + FRunDir, "HOME=" + FRunDir,
                               "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                               "WLR_RENDERER=pixman", "WAYLAND_DISPLAY=", "DISPLAY="},
      FRunDir, Scratch("sway.txt"));
  if (!WaitUntil([&] { return FileLines(Names).size() == 3; }, 30s))
    throw std::runtime_error("sway did not start: " + ReadFile(Scratch("sway.txt")));
  const std::vector<std::string> Session = FileLines(Names);
  // sway gives the socket's name relative to its runtime folder; clients use a different folder,
  // so the full path is kept.
  FWaylandSocket = FRunDir + "/" + Session[0];
  FXDisplay = Session[1];
  FSwaySocket = Session[2];
  if (FXDisplay.empty())
    throw std::runtime_error("sway started no XWayland: " + ReadFile(Scratch("sway.txt")));

  FX11 = std::make_unique<TX11Display>(FXDisplay);
  // XWayland listens before it is ready; the connection is tried once.
  if (!WaitUntil(
          [&] {
            // As root, each attempt first gets root admitted and then makes a throwaway
            // connection. FX11 is asked to connect only after such a probe has succeeded, because
            // its single try would otherwise be spent too early.
            if (Root && !LetRootIn(FXDisplay))
              return false;
            if (Display* D = XOpenDisplay(FXDisplay.c_str())) {
              XCloseDisplay(D);
              return true;
            }
            return false;
          },
          30s) ||
      !FX11->Get())
    throw std::runtime_error("XWayland did not start: " + ReadFile(Scratch("sway.txt")));

  // The headless session has no keyboard hardware, so this client has to report ready before the
  // game starts, and it is kept running until the destructor.
  FSeatKeyboard =
      std::make_unique<TProcess>(std::vector<std::string>{KELVO_SEAT_CLIENT, "--keyboard"},
                                 SessionEnv(), FDir.Path(), Scratch("seat.txt"));
  if (!WaitForLine(Scratch("seat.txt"), "ready", 20s))
    throw std::runtime_error("the seat got no keyboard: " + ReadFile(Scratch("seat.txt")));

  TWineDesktop::EnsurePrefix(Scratch("wineboot.txt"));
  fs::create_directories(GameDir());
  fs::copy_file(KELVO_STANDIN_EXE, GameDir() + "/camelot.exe");
  WriteFile(GameDir() + "/camelot.ini", Game.Ini);
  StartGame();
  if (!WaitForEvent("started", 60s))
    throw std::runtime_error("the stand-in game did not start: " + ReadFile(Scratch("wine.txt")));
  if (!WaitUntil([&] { return GameWindow() != 0; }, 20s) || !FocusGame())
    throw std::runtime_error("the stand-in game's window did not get the focus: " +
                             Sway("-t get_tree"));
}

// The game and Wine go first, then the remaining windows. FXWindow must be destroyed while FX11 is
// still connected, and sway stops last because the others are its clients.
TWaylandDesktop::~TWaylandDesktop() {
  if (FGame)
    FGame->Stop();
  TProcess Kill({KELVO_WINESERVER, "-k"}, TWineDesktop::WineEnv(), FDir.Path(),
                Scratch("wineserver.txt"));
  Kill.Wait(20s);
  FNativeWindows.clear();
  if (FXWindow)
    XDestroyWindow(FX11->Get(), FXWindow);
  FSeatKeyboard.reset();
  FX11.reset();
  if (FSway)
    FSway->Stop();
}

std::vector<std::string> TWaylandDesktop::SessionEnv() const {
  // An absolute WAYLAND_DISPLAY lets a program of another user reach the
  // socket while keeping a runtime folder of its own.
  return {"WAYLAND_DISPLAY=" + FWaylandSocket, "XDG_RUNTIME_DIR=" + FClientRunDir,
          "DISPLAY=" + FXDisplay, "XAUTHORITY="};
}

void TWaylandDesktop::StartGame() {
  std::vector<std::string> Env = TWineDesktop::WineEnv();
  // With the Wayland display blanked, Wine uses XWayland, which the X window lookups for the game
  // depend on.
  Env.insert(Env.end(), {"DISPLAY=" + FXDisplay, "XAUTHORITY=", "WAYLAND_DISPLAY="});
  FGame = std::make_unique<TProcess>(std::vector<std::string>{KELVO_WINE, "camelot.exe"}, Env,
                                     GameDir(), Scratch("wine.txt"));
}

bool TWaylandDesktop::WaitForEvent(const std::string& Event,
                                   std::chrono::milliseconds Timeout) const {
  return WaitForLine(GameDir() + "/camelot-events.txt", Event, Timeout);
}

void TWaylandDesktop::AppendChat(const std::string& Text) const {
  const std::time_t Now = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Now, &Local);
  // A stamp such as "[14:05:09] " takes 11 characters and a null, so 16 bytes are enough.
  char Stamp[16];
  std::strftime(Stamp, sizeof Stamp, "[%H:%M:%S] ", &Local);
  AppendFile(ChatLog(), Stamp + Text + "\r\n");
}

unsigned long TWaylandDesktop::GameWindow() const {
  TX11WindowSystem Windows(*FX11);
  const TWindowHandle W = Windows.FindWindowByClass("DAoCMWC");
  // Both class and title must match; otherwise the result is 0, which callers take as no game
  // window yet.
  return W && Windows.WindowTitle(W) == "Dark Age of Camelot" ? W : 0;
}

unsigned long TWaylandDesktop::ActiveWindow() const {
  return TX11WindowSystem(*FX11).ForegroundWindow();
}

std::string TWaylandDesktop::Sway(const std::string& Command) const {
  const std::string Out = Scratch("swaymsg.txt");
  // The one reply file is reused by every call, so it is emptied first to keep an earlier answer
  // from being read as this one.
  WriteFile(Out, "");
  std::vector<std::string> Args = {KELVO_SWAYMSG, "--socket", FSwaySocket};
  // "-t get_tree" has to reach swaymsg as two arguments, while a command such as "[pid=42] focus"
  // goes as a single one, spaces included.
  if (Command.starts_with("-t "))
    Args.insert(Args.end(), {"-t", Command.substr(3)});
  else
    Args.push_back(Command);
  TProcess Msg(Args, {}, FDir.Path(), Out);
  Msg.Wait(10s);
  return ReadFile(Out);
}

pid_t TWaylandDesktop::FocusedPid() const {
  // Parsing does not throw here: an empty or broken reply gives a discarded value, which is not an
  // object, so the search returns 0.
  const nlohmann::json Tree = nlohmann::json::parse(Sway("-t get_tree"), nullptr, false);
  std::function<pid_t(const nlohmann::json&)> Find = [&](const nlohmann::json& Node) -> pid_t {
    if (!Node.is_object())
      return 0;
    // The search is depth first through tiled and floating children. A focused node without a pid,
    // such as an empty workspace, does not end it.
    if (Node.value("focused", false) && Node.contains("pid"))
      return Node["pid"].get<pid_t>();
    for (const char* Children : {"nodes", "floating_nodes"})
      if (Node.contains(Children))
        for (const nlohmann::json& Child : Node[Children])
          if (const pid_t Pid = Find(Child))
            return Pid;
    return 0;
  };
  return Find(Tree);
}

bool TWaylandDesktop::FocusGame() {
  const unsigned long Game = GameWindow();
  if (!Game)
    return false;
  // The reply is not checked; success is judged by the X side reporting the game as active.
  Sway("[class=\"^camelot.exe$\" title=\"^Dark Age of Camelot$\"] focus");
  return WaitUntil([&] { return ActiveWindow() == Game; }, 10s);
}

bool TWaylandDesktop::FocusPid(pid_t Pid) {
  Sway("[pid=" + std::to_string(Pid) + "] focus");
  // Both views must agree: sway has the process focused and X has no active window left. Only then
  // has the focus really moved from XWayland to a native window.
  return WaitUntil([&] { return FocusedPid() == Pid && ActiveWindow() == 0; }, 10s);
}

pid_t TWaylandDesktop::ShowNativeWindow(const std::string& Title) {
  // Numbered by the windows opened so far (native-0.txt, native-1.txt), so a new window's "ready"
  // is not confused with an earlier one's. The key log, native-keys.txt, is shared by them.
  const std::string Out = Scratch("native-" + std::to_string(FNativeWindows.size()) + ".txt");
  FNativeWindows.push_back(std::make_unique<TProcess>(
      std::vector<std::string>{KELVO_SEAT_CLIENT, "--window", Title, Scratch("native-keys.txt")},
      SessionEnv(), FDir.Path(), Out));
  if (!WaitForLine(Out, "ready", 20s))
    throw std::runtime_error("the native window did not show: " + ReadFile(Out));
  return FNativeWindows.back()->Pid();
}

bool TWaylandDesktop::ShowXWindowInFront(const std::string& Title) {
  Display* D = FX11->Get();
  FXWindow = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 300, 200, 0, 0,
                                 WhitePixel(D, DefaultScreen(D)));
  XStoreName(D, FXWindow, Title.c_str());
  XClassHint Class{const_cast<char*>("kelvo-other"), const_cast<char*>("kelvo-other")};
  XSetClassHint(D, FXWindow, &Class);
  // Without this mask the server would not deliver the key presses that XKeyPresses counts.
  XSelectInput(D, FXWindow, KeyPressMask);
  XMapWindow(D, FXWindow);
  XSync(D, False);
  return WaitUntil(
      [&] {
        // The focus command is repeated on each poll, since sway may not have taken in the newly
        // mapped window when the first one is sent.
        Sway("[class=\"^kelvo-other$\"] focus");
        return ActiveWindow() == FXWindow;
      },
      20s);
}

int TWaylandDesktop::XKeyPresses() {
  Display* D = FX11->Get();
  // The sync brings events already sent by the server into the local queue, where the loop takes
  // them out. The count is a running total: two presses and later one more give 2, then 3.
  XSync(D, False);
  for (XEvent E; XCheckTypedWindowEvent(D, FXWindow, KeyPress, &E);)
    ++FXKeyPresses;
  return FXKeyPresses;
}

} // namespace kelvo::test
