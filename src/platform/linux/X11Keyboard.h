#pragma once
// The X11 backend of the keyboard and the window system. Keys are typed into
// the focused window through the XTest extension or sent straight to one
// window with XSendEvent; windows are found through WM_CLASS and the EWMH
// properties. Windows virtual keys become X keysyms here and nowhere else.
//
// Thread: GUI only. One Xlib connection without locking.
#include "platform/Keyboard.h"
#include "platform/WindowSystem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay; // Xlib's Display, kept out of this header with its macros

namespace kelvo {

// One connection to an X server, opened on first use and closed with the
// object. X errors on it (a window that vanished) are recorded and ignored,
// never fatal. Key mapping lives here so the keyboard and the window system
// share the spare keycodes described below.
class TX11Display {
public:
  // The display named by $DISPLAY.
  TX11Display();
  // An explicit display name such as ":1"; empty means $DISPLAY.
  explicit TX11Display(std::string Name);
  // Gives back every spare keycode bound (see KeycodeForVk).
  ~TX11Display();
  TX11Display(const TX11Display&) = delete;
  TX11Display& operator=(const TX11Display&) = delete;

  // The connection; nullptr when the display cannot be opened (a session
  // without X, a bad name). Opening is tried once.
  _XDisplay* Get();
  bool HasXTest();
  bool HasXkb();
  // X errors seen on this connection so far.
  int ErrorCount() const;

  // The keycode for a press or release of Vk, a key of a US layout ('A' is
  // the key of XK_a: case comes from Shift as its own key event). It is a
  // key that gives Vk's keysym without modifiers in the keyboard's active
  // group. When the layout has none (F13-F16, Clear and Break on a US
  // layout; '[' on a German one), a keycode without symbols is bound to the
  // keysym with XChangeKeyboardMapping and kept for later keys; when no such
  // keycode is left, the least recently used spare that is not held down is
  // rebound. A spare that someone else has since remapped is left to them.
  // A release goes to the keycode of its press. 0 when there is nothing to
  // send: no mapping, no XKB, no keycode to spare.
  unsigned KeycodeForVk(uint8_t Vk, bool Press);

private:
  struct TSpare {
    unsigned Keycode = 0;
    unsigned long Keysym = 0;
    bool Down = false;
    uint64_t LastUse = 0;
  };

  void ReadPendingEvents();
  unsigned LayoutKeycode(unsigned long Keysym);
  bool StillBound(const TSpare& Spare);
  TSpare* BindSpare(unsigned long Keysym);

  std::string FName;
  bool FTried = false;
  _XDisplay* FDisplay = nullptr;
  bool FXTest = false, FXkb = false;
  int FErrors = 0;
  std::vector<TSpare> FSpares;
  uint64_t FUses = 0;
};

// Keys into the input stream of the display's core keyboard.
// Available() needs both XTest and XKB.
class TX11Keyboard final : public TKeyboard {
public:
  // REQUIRES: Display outlives the keyboard.
  explicit TX11Keyboard(TX11Display& Display) : FDisplay(Display) {}

  // Called by DrainKeyMessages: the GUI processes its pending input events.
  void SetDrainHook(std::function<void()> Hook) { FDrain = std::move(Hook); }

  bool Available() override;
  // The extended-key flag means nothing to X and is ignored.
  void KeybdEvent(uint8_t Vk, uint8_t Scan, uint32_t Flags) override;
  int16_t VkKeyScan(char Ch) override;
  uint32_t MapVirtualKey(uint32_t Vk) override;
  // The NumLock toggle is the locked state of the modifier that XKB binds to
  // XK_Num_Lock (usually Mod2); false when there is none.
  bool NumLockOn() override;
  void SetNumLock(bool On) override;
  void DrainKeyMessages() override;

private:
  TX11Display& FDisplay;
  std::function<void()> FDrain;
};

// Windows of the display's default screen. Available() needs only the display.
class TX11WindowSystem final : public TWindowSystem {
public:
  // REQUIRES: Display outlives the window system.
  explicit TX11WindowSystem(TX11Display& Display) : FDisplay(Display) {}

  bool Available() override;
  // _NET_ACTIVE_WINDOW of the root when a window manager sets it, else the
  // X input focus (without a window manager, Wine's game window itself).
  TWindowHandle ForegroundWindow() override;
  // A client window whose WM_CLASS name or class equals ClassName (without
  // regard to case); for "DAoCMWC" also the class Wine gives the game,
  // "camelot.exe". Looked up in _NET_CLIENT_LIST when a window manager keeps
  // one, else among the root's children and their children (frames). Wine
  // gives the game, its dialogs and a 1x1 "Default IME" window that class, so
  // windows with a side under 8 pixels never count, and among the rest a
  // viewable one wins over an unmapped one, then the title "Dark Age of
  // Camelot", then any title but a known dialog's ("Code of Conduct"), then
  // the first found.
  TWindowHandle FindWindowByClass(const std::string& ClassName) override;
  // WM_KEYDOWN and WM_KEYUP become a synthetic KeyPress or KeyRelease of
  // WParam's key for Window alone, without modifier state; WM_CHAR has no X
  // counterpart and sends nothing (the press carries the character). Wine
  // delivers such events only while the game is its foreground window.
  void SendKeyMessage(TWindowHandle Window, uint32_t Msg, uint32_t WParam,
                      uint32_t LParam) override;
  // _NET_WM_NAME, else WM_NAME, as Latin-1 bytes (other characters become
  // '?'); "" for no window or one without a title.
  std::string WindowTitle(TWindowHandle Window) override;

private:
  TX11Display& FDisplay;
};

} // namespace kelvo
