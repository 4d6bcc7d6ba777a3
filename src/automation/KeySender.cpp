/*
 * Turns key strings into typing for the rest of the automation. A send passes a chain of gates: no
 * whole-file parse (where that is looked at), a usable keyboard and window system, no window of
 * the program in front, and a game that is ready. What passes goes to SendKeyString, except that a
 * lone digit is posted as window messages. The three gates that log keep a flag each, so a blocked
 * send repeated on every step writes one log line, not hundreds.
 */
#include "automation/KeySender.h"

#include "automation/sndkey32.h"
#include "platform/UsLayout.h"

namespace kelvo {

TKeySender::TKeySender(const TPlatform& Platform, TMainView& View, const bool& ParsingEntireFile)
    : FPlatform(Platform), FView(View), FParsingEntireFile(ParsingEntireFile) {}

// FNoDisplayLogged is not cleared again, so the message appears once in the life of the sender.
bool TKeySender::CanSendKeys() {
  if (FPlatform.Keyboard.Available() && FPlatform.Windows.Available())
    return true;
  if (!FNoDisplayLogged) {
    FNoDisplayLogged = true;
    FView.Log("No X11 display: keys cannot be sent");
  }
  return false;
}

// Besides answering, this re-arms its own message: a check that finds another window active clears
// the flag, and the next blocked send is logged again.
bool TKeySender::OwnWindowInFront() {
  if (!FView.OwnWindowActive()) {
    FOwnWindowLogged = false;
    return false;
  }
  // Said once until keys may go out again, so that a player who waits for
  // a key sees why none came.
  if (!FOwnWindowLogged) {
    FOwnWindowLogged = true;
    FView.Log("Keys not sent: a window of Kelvo is the active one");
  }
  return true;
}

// The platform supplies the reason in Why. Only a successful check re-arms the message, so a
// reason that changes in between is not logged.
bool TKeySender::ReadyToType() {
  std::string Why;
  if (FPlatform.Windows.ReadyToType(Why)) {
    FNotReadyLogged = false;
    return true;
  }
  if (!FNotReadyLogged) {
    FNotReadyLogged = true;
    FView.Log("Keys not sent: " + Why);
  }
  return false;
}

void TKeySender::DoSendKeys(const std::string& Keys, const std::string& Shown) {
  if (Keys.empty())
    return;
  // Traced before the gates, so a listener also sees sends that are then held back.
  Trace("SendKeys: " + Shown);
  // The parse flag is tested first, so a whole-file parse does not fill the log with messages
  // about keys that cannot be sent.
  if (FParsingEntireFile || !CanSendKeys() || OwnWindowInFront())
    return;
  // "5" goes to the game window by its handle and so skips ReadyToType; "55" or "5 " is typed like
  // other keys.
  if (Keys.size() == 1 && Keys[0] >= '0' && Keys[0] <= '9') {
    SendOneKeyNoFocus(Keys[0]);
    return;
  }
  if (!ReadyToType())
    return;
  SendKeyString(FPlatform.Keyboard, FPlatform.Clock, Keys, false);
}

std::string TKeySender::LiteralText(const std::string& Text) {
  std::string LeftOut;
  std::string Keys = LiteralKeys(FPlatform.Keyboard, Text, LeftOut);
  if (!LeftOut.empty() && !FParsingEntireFile)
    FView.Log("Left out of the typed text (no key on the keyboard layout): " + LeftOut);
  return Keys;
}

std::string TKeySender::LiteralSecret(const std::string& Text) {
  std::string LeftOut;
  std::string Keys = LiteralKeys(FPlatform.Keyboard, Text, LeftOut);
  if (!LeftOut.empty() && !FParsingEntireFile)
    FView.Log("Left out of the password (no key on the keyboard layout): " +
              std::to_string(LeftOut.size()) + " characters");
  return Keys;
}

void TKeySender::DoSyncSendKeys(const std::string& Keys) {
  Trace("SSendKeys: " + Keys);
  // The same gates as in DoSendKeys without the parse flag and the digit shortcut: a lone digit is
  // typed here too.
  if (!CanSendKeys() || OwnWindowInFront() || !ReadyToType())
    return;
  SendKeyString(FPlatform.Keyboard, FPlatform.Clock, Keys, true);
}

void TKeySender::SendOneKeyNoFocus(char Ch) {
  if (!CanSendKeys())
    return;
  TWindowSystem& Windows = FPlatform.Windows;
  const TWindowHandle Game = Windows.FindWindowByClass("DAoCMWC");
  if (!Game) {
    FView.Log("SendOneKeyNoFocus: Window not found");
    return;
  }
  TKeyboard& Keyboard = FPlatform.Keyboard;
  // As with the Windows function of this name, the low byte is the virtual key and the high byte
  // the shift state, which is dropped.
  const auto Vk = static_cast<uint8_t>(Keyboard.VkKeyScan(Ch) & 0xFF);
  // The scan code belongs in bits 16 to 23 of the message parameter: 0x02 becomes 0x00020000. The
  // key-up message adds bit 31, the released state, which gives 0x80020000.
  const uint32_t LParam = (Keyboard.MapVirtualKey(Vk) & 0xFF) << 16;
  Windows.SendKeyMessage(Game, WM_KEYDOWN, Vk, LParam);
  Windows.SendKeyMessage(Game, WM_CHAR, static_cast<unsigned char>(Ch), LParam);
  Windows.SendKeyMessage(Game, WM_KEYUP, Vk, LParam | 0x80000000u);
}

void TKeySender::ChangeQuickbarPage(int32_t Page, bool LongPause) {
  // Like every other typing, never into the main window itself: the Shift
  // held here would land in it.
  if (FParsingEntireFile || !CanSendKeys() || OwnWindowInFront() || !ReadyToType())
    return;
  TKeyboard& Keyboard = FPlatform.Keyboard;
  const auto ShiftScan = static_cast<uint8_t>(Keyboard.MapVirtualKey(VK_SHIFT) & 0xFF);
  // Every gate has been passed by now, so no early return can leave Shift down.
  Keyboard.KeybdEvent(VK_SHIFT, ShiftScan, 0);
  // Shift must come up again even when the page text fails to type.
  try {
    SendKeyString(Keyboard, FPlatform.Clock, std::to_string(Page), true);
    Trace("Changing quickbar to page " + std::to_string(Page));
    // The pause runs with Shift still held, so the release must stay below it.
    FPlatform.Clock.Sleep(LongPause ? 500 : 100);
  } catch (...) {
    Keyboard.KeybdEvent(VK_SHIFT, ShiftScan, KEYEVENTF_KEYUP);
    throw;
  }
  Keyboard.KeybdEvent(VK_SHIFT, ShiftScan, KEYEVENTF_KEYUP);
}

} // namespace kelvo
