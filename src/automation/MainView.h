#pragma once
// What the engine needs of the main window itself: page jumps, the debug log,
// the own-window test of the key sender, and the end of a held-back stretch
// of refreshes. TfrmMain implements it; tests use a recording fake, so every
// handler runs without a display.
#include "platform/WindowSystem.h"

#include <string>

namespace kelvo {

class TMainView {
public:
  // The pages of the main window, by index.
  enum TPage {
    pgCombat = 0,
    pgTasking = 1,
    pgMap = 2,
    pgFile = 3,
    pgDrops = 4,
    pgDebug = 5,
    pgChat = 6
  };

  virtual ~TMainView() = default;

  // Page navigation: the page lock and the page shown.
  virtual bool PageLocked() const = 0;
  virtual void SelectPage(int PageIndex) = 0;
  // One line (or one entry holding several lines) at the end of the debug log,
  // in the game's Latin-1 text.
  virtual void Log(const std::string& Text) = 0;
  // As Log, for a line in UTF-8 (the locale's month names).
  virtual void LogUtf8(const std::string& Text) = 0;
  // True while a window of the program (the main window, a dialog, a
  // message box) is the active one: keys are never sent meanwhile. Decided
  // by the window system's own notion of the active application, since
  // window ids of another display protocol mean nothing here.
  virtual bool OwnWindowActive() = 0;
  // Refreshes held back while a parse ran (the debug log's and the pages')
  // are done now.
  virtual void FlushRefreshes() = 0;
  // Called at least every 100 ms while a long read runs (a whole-file parse,
  // a tick with a backlog): the window is painted and its timers run; user
  // input waits, except what stops a whole-file parse (its Cancel button,
  // closing the window), which may call back into the engine.
  virtual void KeepResponsive() = 0;
};

} // namespace kelvo
