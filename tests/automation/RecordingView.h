#pragma once
// A main window for tests of the handlers: it records every call the
// handlers make of it, in order, and says which windows are the program's.
#include "automation/MainView.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::test {

// Records every call the handlers make of the window, in order.
class TRecordingView final : public TMainView {
public:
  std::vector<std::string> Calls;
  bool Locked = false, InLocked = false, OutLocked = false;

  bool PageLocked() const override { return Locked; }
  void SelectPage(int I) override { Calls.push_back("SelectPage " + std::to_string(I)); }
  void Log(const std::string& Text) override { Calls.push_back("Log " + Text); }
  // The program's windows: by default the main window 1 and a dialog 2.
  std::vector<TWindowHandle> OwnWindows{1, 2};
  bool IsOwnWindow(TWindowHandle W) override {
    return W != 0 && std::find(OwnWindows.begin(), OwnWindows.end(), W) != OwnWindows.end();
  }
  bool InStatsLocked() const override { return InLocked; }
  bool OutStatsLocked() const override { return OutLocked; }
  void UpdateInAttackStats() override { Calls.push_back("UpdateInAttackStats"); }
  void UpdateInAttackDelay() override { Calls.push_back("UpdateInAttackDelay"); }
  void UpdateOutAttackStats() override { Calls.push_back("UpdateOutAttackStats"); }
  void UpdateOutAttackDelay() override { Calls.push_back("UpdateOutAttackDelay"); }
  void UpdateMobKillCount() override { Calls.push_back("UpdateMobKillCount"); }
  void UpdateExperience() override { Calls.push_back("UpdateExperience"); }
  void AddExperienceBar(int32_t V) override {
    Calls.push_back("AddExperienceBar " + std::to_string(V));
  }
  void ResetExperienceGraph() override { Calls.push_back("ResetExperienceGraph"); }
  void ShowTradeskillTask() override { Calls.push_back("ShowTradeskillTask"); }
  void ShowCraftOdds() override { Calls.push_back("ShowCraftOdds"); }
  void UpdateQualityGraph() override { Calls.push_back("UpdateQualityGraph"); }
  void SetFileLabel(TFileLabel L, const std::string& Text, bool PaintNow) override {
    Calls.push_back("SetFileLabel " + std::to_string(static_cast<int>(L)) + " " + Text +
                    (PaintNow ? " painted" : ""));
  }
  void FlushRefreshes() override { Calls.push_back("FlushRefreshes"); }

  std::vector<std::string> Take() { return std::exchange(Calls, {}); }
};

} // namespace kelvo::test
