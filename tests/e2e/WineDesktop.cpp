/*
 * Runs child programs without a shell and builds an X desktop out of them, waiting by polling
 * through WaitUntil. The desktop's constructor keeps a fixed order: X connection, window manager,
 * prefix, game, and last the game's window as the active one. What the game did is read from text
 * files in its folder, what is in front from the X server. Two X connections are in use: FDisplay
 * for changes made here, FX11 for looking up windows.
 */
#include "WineDesktop.h"

#include "ChildProcess.h"

#include "platform/linux/X11Keyboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelvo::test {

namespace fs = std::filesystem;

// ---- TProcess ----

TProcess::TProcess(const std::vector<std::string>& Args, const std::vector<std::string>& Env,
                   const std::string& Dir, const std::string& OutputFile) {
  // Both pointer arrays are ready before fork, so between fork and execve the child only makes
  // system calls. execve does no PATH search, so Args must begin with the program's path.
  const std::vector<std::string> Vars = ChildEnvironment(Env);
  std::vector<char*> Argv = ExecArray(Args), Envp = ExecArray(Vars);
  const int Out = open(OutputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (Out < 0)
    throw std::runtime_error("cannot open " + OutputFile + ": " + std::strerror(errno));
  FPid = fork();
  if (FPid < 0) {
    close(Out);
    throw std::runtime_error("fork failed");
  }
  if (FPid == 0) {
    const int Null = open("/dev/null", O_RDONLY);
    dup2(Null, STDIN_FILENO);
    dup2(Out, STDOUT_FILENO);
    dup2(Out, STDERR_FILENO);
    if (chdir(Dir.c_str()) == 0)
      execve(Argv[0], Argv.data(), Envp.data());
    // Reached only when chdir or execve failed; Wait then gives 127. _exit leaves the stdio
    // buffers and exit handlers copied from the test program alone.
    _exit(127);
  }
  close(Out);
}

TProcess::~TProcess() {
  Stop();
}

std::optional<int> TProcess::Wait(std::chrono::milliseconds Timeout) {
  if (FReaped)
    return 0;
  int WaitStatus = 0;
  const bool Ended = WaitUntil(
      [&] {
        const pid_t R = waitpid(FPid, &WaitStatus, WNOHANG);
        return R == FPid || R < 0;
      },
      Timeout);
  if (!Ended)
    return std::nullopt;
  FReaped = true;
  // A program ended by a signal gives 128 plus the signal's number, as a shell reports it: 143 for
  // SIGTERM (15), 137 for SIGKILL (9).
  return WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : 128 + WTERMSIG(WaitStatus);
}

void TProcess::Stop() {
  // Once the child is reaped, its id may belong to another process, so no signal goes to it.
  if (FReaped || FPid <= 0)
    return;
  kill(FPid, SIGTERM);
  if (Wait(1000ms))
    return;
  kill(FPid, SIGKILL);
  Wait(5000ms);
}

// ---- helpers ----

bool WaitUntil(const std::function<bool()>& Done, std::chrono::milliseconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  for (;;) {
    // Done is asked before the clock is read, so it runs at least once even with a Timeout of 0,
    // and once more after a last sleep that crosses the deadline.
    if (Done())
      return true;
    if (std::chrono::steady_clock::now() >= Deadline)
      return false;
    std::this_thread::sleep_for(20ms);
  }
}

// Reads the file anew on each call. Empty lines are kept, so positions in the result match those
// in the file, and a last line without a line end counts too.
std::vector<std::string> FileLines(const std::string& Path) {
  std::vector<std::string> Out;
  std::istringstream In(ReadFile(Path));
  for (std::string L; std::getline(In, L);) {
    if (!L.empty() && L.back() == '\r')
      L.pop_back();
    Out.push_back(L);
  }
  return Out;
}

std::string WhyNoWineDesktop() {
  if (!std::getenv("DISPLAY"))
    return "DISPLAY is unset: the end-to-end tests run under xvfb-run (scripts/test.sh)";
  if (std::string(KELVO_WINE).empty() || std::string(KELVO_WINESERVER).empty())
    return "Wine is not installed (packages wine, wine64)";
  if (std::string(KELVO_OPENBOX).empty())
    return "openbox is not installed";
  if (std::string(KELVO_STANDIN_EXE).empty() || std::string(KELVO_KEYHELPER_EXE).empty())
    return "the Windows programs were not built (package gcc-mingw-w64-x86-64)";
  return "";
}

// ---- TWineDesktop ----

std::string TWineDesktop::Prefix() {
  return KELVO_E2E_PREFIX;
}

std::vector<std::string> TWineDesktop::WineEnv() {
  // No menu entries or file associations in the user's desktop, no prompts
  // for Wine's Mono and Gecko, no debug chatter.
  return {"WINEPREFIX=" + Prefix(), "WINEDEBUG=-all",
          "WINEDLLOVERRIDES=winemenubuilder.exe=d;mscoree=d;mshtml=d"};
}

// A fresh prefix takes about 20 s to make, so it is kept in the build
// folder; the stamp is written last, so a half-made one is made again.
void TWineDesktop::EnsurePrefix(const std::string& LogFile) {
  const std::string Stamp = Prefix() + "/.kelvo-e2e-ready";
  if (fs::exists(Stamp))
    return;
  std::error_code Ec;
  fs::remove_all(Prefix(), Ec);
  fs::create_directories(fs::path(Prefix()).parent_path());
  const std::string Dir = fs::path(LogFile).parent_path().string();
  TProcess Boot({KELVO_WINE, "wineboot", "-i"}, WineEnv(), Dir, LogFile);
  const std::optional<int> BootExit = Boot.Wait(180s);
  // "wineserver -w" returns when the prefix's server has ended, by which time the registry is on
  // disk; the stamp must not be written earlier.
  TProcess Server({KELVO_WINESERVER, "-w"}, WineEnv(), Dir, LogFile);
  Server.Wait(60s);
  // An empty BootExit, from a wineboot still running after 180 s, also differs from 0 and throws,
  // so no stamp is left.
  if (BootExit != 0)
    throw std::runtime_error("wineboot failed: " + ReadFile(LogFile));
  WriteFile(Stamp, "made by the end-to-end tests\n");
}

namespace {
// A window that vanished or a grab someone else holds must fail the test
// that caused it, not end the test program.
int XErrors = 0;
int CountXError(Display*, XErrorEvent*) {
  ++XErrors;
  return 0;
}
} // namespace

int TWineDesktop::XErrorCount() {
  return XErrors;
}

TWineDesktop::TWineDesktop(const TGameFiles& Game) {
  // The handler holds for the whole process, so it is set before either connection opens and
  // covers FX11 as well as FDisplay.
  XSetErrorHandler(CountXError);
  FX11 = std::make_unique<TX11Display>();
  // Xvfb resets when its last client leaves, as the previous test's did, and
  // refuses connections meanwhile.
  WaitUntil([&] { return (FDisplay = XOpenDisplay(nullptr)) != nullptr; }, 20s);
  if (!FDisplay)
    throw std::runtime_error("the X display cannot be opened");
  // A key held past the repeat delay on a slow machine would add events.
  XAutoRepeatOff(FDisplay);
  XSync(FDisplay, False);

  // openbox's own settings, so the test sees the same desktop everywhere: no
  // key bindings (a desktop's Print binding is what the tests stand in for
  // with a grab of their own), new windows take the focus.
  WriteFile(Scratch("rc.xml"), "<?xml version=\"1.0\"?>\n"
                               "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                               "  <focus><focusNew>yes</focusNew></focus>\n"
                               "  <keyboard></keyboard>\n"
                               "</openbox_config>\n");
  FWindowManager = std::make_unique<TProcess>(
      std::vector<std::string>{KELVO_OPENBOX, "--config-file", Scratch("rc.xml")},
      std::vector<std::string>{}, FDir.Path().string(), Scratch("openbox.txt"));
  // A window manager that follows EWMH sets this property on the root window. Waiting for it keeps
  // the game from showing its window while nobody manages windows or keeps track of the active
  // one.
  const Atom Check = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  if (!WaitUntil(
          [&] {
            Atom Type = None;
            int Format = 0;
            unsigned long N = 0, After = 0;
            unsigned char* Data = nullptr;
            // An absent property still returns Success, but with N at 0, hence the test for one
            // item.
            const bool Got =
                XGetWindowProperty(FDisplay, DefaultRootWindow(FDisplay), Check, 0, 1, False,
                                   XA_WINDOW, &Type, &Format, &N, &After, &Data) == Success &&
                N == 1;
            if (Data)
              XFree(Data);
            return Got;
          },
          20s))
    throw std::runtime_error("openbox did not start: " + ReadFile(Scratch("openbox.txt")));

  EnsurePrefix(Scratch("wineboot.txt"));
  fs::create_directories(GameDir());
  fs::copy_file(KELVO_STANDIN_EXE, GameDir() + "/camelot.exe");
  WriteFile(GameDir() + "/camelot.ini", Game.Ini);
  StartGame();
  if (!WaitForEvent("started", 60s))
    throw std::runtime_error("the stand-in game did not start: " + ReadFile(Scratch("wine.txt")));
  // The test for 0 matters: with no game window and no active window, both calls could give 0 and
  // compare equal.
  if (!WaitUntil([&] { return GameWindow() != 0 && ActiveWindow() == GameWindow(); }, 20s))
    throw std::runtime_error("the stand-in game's window did not become the active window");
}

// Wine's server is ended after the game and takes with it what else still runs in the prefix. The
// X windows are destroyed while FDisplay is still open.
TWineDesktop::~TWineDesktop() {
  if (FGame)
    FGame->Stop();
  TProcess Kill({KELVO_WINESERVER, "-k"}, WineEnv(), FDir.Path().string(),
                Scratch("wineserver.txt"));
  Kill.Wait(20s);
  for (unsigned long W : FWindows)
    XDestroyWindow(FDisplay, W);
  if (FWindowManager)
    FWindowManager->Stop();
  if (FDisplay) {
    // Auto-repeat is a setting of the X server and outlasts this connection, so it has to be
    // turned on again.
    XAutoRepeatOn(FDisplay);
    XCloseDisplay(FDisplay);
  }
}

void TWineDesktop::StartGame() {
  if (FGame)
    FGame->Wait(0ms); // reap a game that has ended
  // The new game starts before the assignment drops the old TProcess, whose destructor then stops
  // a game that still runs.
  FGame = std::make_unique<TProcess>(std::vector<std::string>{KELVO_WINE, "camelot.exe"}, WineEnv(),
                                     GameDir(), Scratch("wine.txt"));
}

bool TWineDesktop::HasEvent(const std::string& Event) const {
  // Whole lines are compared, so "slot 5" does not match "slot 55". An event recorded earlier in
  // the run counts too, so WaitForEvent returns at once for one that has already happened.
  for (const std::string& E : Events())
    if (E == Event)
      return true;
  return false;
}

bool TWineDesktop::WaitForEvent(const std::string& Event, std::chrono::milliseconds Timeout) const {
  return WaitUntil([&] { return HasEvent(Event); }, Timeout);
}

unsigned long TWineDesktop::GameWindow() const {
  TX11WindowSystem Windows(*FX11);
  const TWindowHandle W = Windows.FindWindowByClass("DAoCMWC");
  return W && Windows.WindowTitle(W) == "Dark Age of Camelot" ? W : 0;
}

unsigned long TWineDesktop::ActiveWindow() const {
  return TX11WindowSystem(*FX11).ForegroundWindow();
}

bool TWineDesktop::Activate(unsigned long Window) {
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = Window;
  E.xclient.message_type = XInternAtom(FDisplay, "_NET_ACTIVE_WINDOW", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = 2; // from a pager: the window manager obeys at once
  E.xclient.data.l[1] = CurrentTime;
  XSendEvent(FDisplay, DefaultRootWindow(FDisplay), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &E);
  // ActiveWindow polls through FX11, so nothing in the wait below would push this request out of
  // FDisplay's buffer.
  XFlush(FDisplay);
  return WaitUntil([&] { return ActiveWindow() == Window; }, 10s);
}

unsigned long TWineDesktop::MakeWindow(const std::string& Title) {
  const Window W = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 700, 60, 300, 200, 0,
                                       0, WhitePixel(FDisplay, DefaultScreen(FDisplay)));
  XStoreName(FDisplay, W, Title.c_str());
  XClassHint Class{const_cast<char*>("kelvo-test"), const_cast<char*>("KelvoTest")};
  XSetClassHint(FDisplay, W, &Class);
  XMapWindow(FDisplay, W);
  XSync(FDisplay, False);
  FWindows.push_back(W);
  WaitUntil(
      [&] {
        // The window manager handles the mapping, so the window becomes viewable some time after
        // XMapWindow. The id is returned even when that takes longer than the wait.
        XWindowAttributes A{};
        return XGetWindowAttributes(FDisplay, W, &A) && A.map_state == IsViewable;
      },
      10s);
  return W;
}

} // namespace kelvo::test
