#pragma once
// Typing into the game: what every automation step calls to send keys. Keys
// go to the window in front, never while a window of the program is in
// front; DoSendKeys types nothing while a whole file is parsed; a single
// digit (a quickbar slot) goes straight to the game window. Errors of the key
// language propagate to the caller.
#include "automation/MainView.h"
#include "platform/Platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelvo {

class TKeySender final {
public:
  // Platform's services and View must outlive the sender; ParsingEntireFile
  // is read at every send.
  TKeySender(const TPlatform& Platform, TMainView& View, const bool& ParsingEntireFile);
  TKeySender(const TKeySender&) = delete;
  TKeySender& operator=(const TKeySender&) = delete;

  void DoSendKeys(const std::string& Keys) { DoSendKeys(Keys, Keys); }
  // As above; the trace shows Shown instead of Keys (a key string holding a
  // secret shows it masked).
  void DoSendKeys(const std::string& Keys, const std::string& Shown);
  // Text the player did not write as keys (a name, a value) as a key string
  // that types it literally. Characters the keyboard layout has no key for
  // are left out, with one line in the debug log when the text would be
  // typed (not while a whole file is parsed).
  std::string LiteralText(const std::string& Text);
  // LiteralText of a secret: the debug log says how many characters were
  // left out, never which.
  std::string LiteralSecret(const std::string& Text);
  // Types with wait (the program's own key input is handled after each key
  // event); does not look at ParsingEntireFile.
  void DoSyncSendKeys(const std::string& Keys);
  // WM_KEYDOWN, WM_CHAR and WM_KEYUP of Ch to the game window, in front or
  // not; "SendOneKeyNoFocus: Window not found" in the debug log without it.
  void SendOneKeyNoFocus(char Ch);
  // Shift + the page number, held for 500 ms (LongPause) or 100 ms. Like
  // DoSendKeys, nothing (and no pause) while a whole file is parsed.
  void ChangeQuickbarPage(int32_t Page, bool LongPause);
  // The automation's step-by-step texts: discarded, unless a test listens.
  void Trace(std::string_view Text) {
    if (OnTrace)
      OnTrace(std::string(Text));
  }
  std::function<void(const std::string&)> OnTrace;

private:
  // False without a display to type on; says so in the debug log once.
  bool CanSendKeys();
  bool OwnWindowInFront();
  // False when typed keys would not reach the game (it is not in front, on a
  // path that can tell); says why once until keys reach it again.
  bool ReadyToType();

  TPlatform FPlatform;
  TMainView& FView;
  const bool& FParsingEntireFile;
  bool FNoDisplayLogged = false;
  bool FNotReadyLogged = false;
  bool FOwnWindowLogged = false;
};

} // namespace kelvo
