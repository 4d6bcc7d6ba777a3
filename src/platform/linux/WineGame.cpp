/*
 * Routes window lookups and key events between the Wine helper and the wrapped X11 backends. Bit
 * 63 of a window handle records that it came from the helper, so later calls on that handle go
 * back to the same side. For typing, ReadyToType picks the path and clears the stop state, and
 * KeybdEvent follows that choice until the next ReadyToType. Print and NumLock bypass the choice
 * and go through PressInGame.
 */
#include "platform/linux/WineGame.h"

#include "platform/UsLayout.h"

namespace kelvo {

// ---- TWineWindowSystem ----

void TWineWindowSystem::Warn(const std::string& Why) {
  if (FWarned || !OnWarning)
    return;
  FWarned = true;
  OnWarning("Keys for the game in the background go through X11, which Wine ignores while "
            "another window is active: " +
            Why);
}

TWindowHandle TWineWindowSystem::FindWindowByClass(const std::string& ClassName) {
  // An answer of 0 means no such window and is returned as 0; only a missing answer falls back to
  // X11.
  if (const std::optional<uint64_t> Window = FHelper.FindWindow(ClassName))
    return *Window ? (*Window & ~HelperWindow) | HelperWindow : 0;
  Warn(FHelper.Error());
  return FInner.FindWindowByClass(ClassName);
}

void TWineWindowSystem::SendKeyMessage(TWindowHandle Window, uint32_t Msg, uint32_t WParam,
                                       uint32_t LParam) {
  if (!(Window & HelperWindow)) {
    FInner.SendKeyMessage(Window, Msg, WParam, LParam);
    return;
  }
  if (!FHelper.SendMessage(Window & ~HelperWindow, Msg, WParam, LParam))
    Warn(FHelper.Error());
}

bool TWineWindowSystem::HelperHasGame() {
  if (FHelper.Unusable())
    return false;
  const std::optional<uint64_t> Game = FHelper.FindWindow("DAoCMWC");
  if (!Game)
    Warn(FHelper.Error());
  return Game && *Game;
}

TWindowHandle TWineWindowSystem::ForegroundWindow() {
  if (HelperHasGame())
    if (const std::optional<uint64_t> Front = FHelper.ForegroundWindow())
      return *Front ? (*Front & ~HelperWindow) | HelperWindow : 0;
  return FInner.ForegroundWindow();
}

std::string TWineWindowSystem::WindowTitle(TWindowHandle Window) {
  if (!(Window & HelperWindow))
    return FInner.WindowTitle(Window);
  return FHelper.WindowTitle(Window & ~HelperWindow).value_or("");
}

bool TWineWindowSystem::ReadyToType(std::string& Why) {
  FTypesThroughHelper = false;
  FTypingStopped = false;
  if (HelperHasGame()) {
    // Once the helper has found the game, a game that is not in front refuses typing; X11 is not
    // tried instead.
    const std::optional<bool> Front = FHelper.GameInFront();
    if (!Front || !*Front) {
      Why = Front ? TWineKeyHelper::NotInFront : FHelper.Error();
      return false;
    }
    FTypesThroughHelper = true;
    return true;
  }
  if (!FInner.Available()) {
    Why = "there is no X11 display, and the Wine key helper " +
          (FHelper.Unusable() ? "cannot be used: " + FHelper.Error()
                              : std::string("finds no game window"));
    return false;
  }
  return FInner.ReadyToType(Why);
}

bool TWineWindowSystem::TypeInGame(uint8_t Vk, uint8_t Scan, uint32_t Flags, std::string& Why) {
  const bool Release = Flags & KEYEVENTF_KEYUP;
  if (FTypingStopped && !Release)
    return false;
  if (FHelper.Input(Vk, Scan, Flags))
    return true;
  // Only the first failure fills Why; KeybdEvent takes an empty Why as already reported.
  if (!FTypingStopped)
    Why = FHelper.Error();
  FTypingStopped = true;
  return false;
}

bool TWineWindowSystem::PressInGame(uint8_t Vk, std::string& Why) {
  const std::optional<uint64_t> Game = FHelper.FindWindow("DAoCMWC");
  if (!Game) {
    Why = FHelper.Error();
    return false;
  }
  if (!*Game) {
    Why = "the game's window was not found";
    return false;
  }
  // The scan code sits in bits 16 to 23: 0x45 gives 0x00450000, and the release adds bits 30 and
  // 31 (was down, now released), giving 0xC0450000.
  const uint32_t LParam = (UsScanCode(Vk) & 0xFF) << 16;
  if (!FHelper.SendMessage(*Game, WM_KEYDOWN, Vk, LParam) ||
      !FHelper.SendMessage(*Game, WM_KEYUP, Vk, LParam | 0xC0000000u)) {
    Why = FHelper.Error();
    return false;
  }
  return true;
}

// ---- TWineKeyboard ----

void TWineKeyboard::Press(uint8_t Vk, const char* Name) {
  std::string Why;
  // PressInGame stands first so that the key is still sent on every call after the single warning
  // has been given.
  if (FGameKeys.PressInGame(Vk, Why) || FWarned || !OnWarning)
    return;
  FWarned = true;
  OnWarning(std::string(Name) +
            " is sent to the game only, through the Wine key helper, and "
            "was not sent: " +
            Why);
}

void TWineKeyboard::KeybdEvent(uint8_t Vk, uint8_t Scan, uint32_t Flags) {
  if (Vk == VK_PRINT) {
    // The release is swallowed because PressInGame already sends both down and up.
    if (!(Flags & KEYEVENTF_KEYUP))
      Press(VK_PRINT, "[prtsc]");
    return;
  }
  if (!FGameKeys.TypesThroughHelper()) {
    FInner.KeybdEvent(Vk, Scan, Flags);
    return;
  }
  std::string Why;
  if (!FGameKeys.TypeInGame(Vk, Scan, Flags, Why) && !Why.empty() && OnWarning)
    OnWarning("Typing stopped: " + Why);
}

void TWineKeyboard::SetNumLock(bool) {
  Press(VK_NUMLOCK, "[numlock]");
}

} // namespace kelvo
