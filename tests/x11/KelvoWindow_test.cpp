// The desktop program's main window on a real X server, as the desktop sees
// it: started as a user starts it, its title read back through Xlib.
#include "ChildProcess.h"
#include "TestUtil.h"

// Before Xlib, whose None and Bool macros break GoogleTest's headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace kelvo::test {
namespace {

#ifdef KELVO_GUI_EXE

// Only a hung program takes this long.
constexpr auto Timeout = std::chrono::seconds(30);

std::optional<std::string> TextProperty(Display* D, Window W, const char* Name, Atom Type) {
  Atom Got = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  if (XGetWindowProperty(D, W, XInternAtom(D, Name, False), 0, 1024, False, Type, &Got, &Format,
                         &Count, &After, &Data) != Success ||
      !Data)
    return std::nullopt;
  std::string Text(reinterpret_cast<const char*>(Data), Count);
  XFree(Data);
  if ((Type != AnyPropertyType && Got != Type) || Format != 8)
    return std::nullopt;
  return Text;
}

// The viewable top-level window of process Pid, if it has one yet (no window
// manager: top-level windows are the root's children).
std::optional<Window> ViewableWindowOf(Display* D, pid_t Pid) {
  Window Root = 0, Parent = 0;
  Window* Children = nullptr;
  unsigned Count = 0;
  if (!XQueryTree(D, DefaultRootWindow(D), &Root, &Parent, &Children, &Count))
    return std::nullopt;
  std::optional<Window> Found;
  const Atom PidAtom = XInternAtom(D, "_NET_WM_PID", False);
  for (unsigned I = 0; I < Count && !Found; ++I) {
    Atom Type = 0;
    int Format = 0;
    unsigned long N = 0, After = 0;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(D, Children[I], PidAtom, 0, 1, False, XA_CARDINAL, &Type, &Format, &N,
                           &After, &Data) == Success &&
        Data && N == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(Data)) == Pid) {
      XWindowAttributes A{};
      if (XGetWindowAttributes(D, Children[I], &A) && A.map_state == IsViewable)
        Found = Children[I];
    }
    if (Data)
      XFree(Data);
  }
  if (Children)
    XFree(Children);
  return Found;
}

TEST(KelvoWindow, TheTitleIsTheCaptionAlone) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "DISPLAY is unset: this test needs an X server (run it under xvfb-run)";
  // A copy in a scratch folder, so that its settings file is written there.
  TTempDir Dir;
  std::filesystem::copy_file(KELVO_GUI_EXE, Dir / "kelvo");
  TChildProcess Kelvo({Dir / "kelvo"},
                      {"QT_QPA_PLATFORM=xcb", "HOME=" + Dir.Path().string(),
                       "XDG_CONFIG_HOME=" + Dir.Path().string()},
                      Dir.Path());
  Display* D = nullptr;
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  while (!(D = XOpenDisplay(nullptr)) && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(D, nullptr);
  std::optional<Window> Main;
  while (!(Main = ViewableWindowOf(D, Kelvo.Pid())) && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(Main) << "no window of kelvo appeared";
  EXPECT_EQ(TextProperty(D, *Main, "_NET_WM_NAME", XInternAtom(D, "UTF8_STRING", False)),
            "Kelvo - DAoC Chat Log Parser");
  EXPECT_EQ(TextProperty(D, *Main, "WM_NAME", AnyPropertyType), "Kelvo - DAoC Chat Log Parser");
  XCloseDisplay(D);
}

#endif

} // namespace
} // namespace kelvo::test
