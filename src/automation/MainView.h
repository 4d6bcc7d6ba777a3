#pragma once
// What the main window's event handlers need of the window itself: page
// jumps, the debug log and the page refreshes. TfrmMain implements it; tests
// use a recording fake, so every handler runs without a display.
#include "platform/WindowSystem.h"

#include <cstdint>
#include <string>

namespace kelvo {

// The value labels of the File page.
enum class TFileLabel { FullFileName, FilePos, PollFileName, FileSize };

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
  // One line (or one entry holding several lines) at the end of the debug log.
  virtual void Log(const std::string& Text) = 0;
  // True for the main window and every other window of the program (its
  // dialogs and message boxes): keys are never typed while one is in front.
  virtual bool IsOwnWindow(TWindowHandle Window) = 0;

  // Combat page: the two side locks and its refreshes. Each refresh reads the
  // model when it runs.
  virtual bool InStatsLocked() const = 0;
  virtual bool OutStatsLocked() const = 0;
  virtual void UpdateInAttackStats() = 0;
  virtual void UpdateInAttackDelay() = 0;
  virtual void UpdateOutAttackStats() = 0;
  virtual void UpdateOutAttackDelay() = 0;
  virtual void UpdateMobKillCount() = 0;
  virtual void UpdateExperience() = 0;
  virtual void AddExperienceBar(int32_t Value) = 0;
  // Removes every bar of the experience chart.
  virtual void ResetExperienceGraph() = 0;

  // Tasking page.
  virtual void ShowTradeskillTask() = 0;
  virtual void ShowCraftOdds() = 0;
  virtual void UpdateQualityGraph() = 0;

  // File page. PaintNow: the label is painted at once, while the window is
  // not serviced (the parse-all loop).
  virtual void SetFileLabel(TFileLabel Label, const std::string& Text, bool PaintNow) = 0;
  // Refreshes held back while a parse ran are done now (see TfrmMain).
  virtual void FlushRefreshes() = 0;
};

} // namespace kelvo
