#pragma once
// The main window and its pages for tests of the engine: one object that
// implements every view and records every call the engine makes of them in
// one list, in order, and says which windows are the program's.
#include "automation/PageViews.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::test {

class TRecordingView final : public TMainView,
                             public TCombatView,
                             public TTaskView,
                             public TFileView,
                             public TMapView {
public:
  std::vector<std::string> Calls;
  bool Locked = false, InLocked = false, OutLocked = false;
  // Runs after each recorded call (a test stepping into the engine from a
  // handler).
  std::function<void(const std::string& Call)> OnCall;

  TViews Views() { return {*this, *this, *this, *this, *this}; }

  bool PageLocked() const override { return Locked; }
  void SelectPage(int I) override { Record("SelectPage " + std::to_string(I)); }
  void Log(const std::string& Text) override { Record("Log " + Text); }
  void LogUtf8(const std::string& Text) override { Record("Log " + Text); }
  // Whether a window of the program is the active one.
  bool OwnActive = false;
  bool OwnWindowActive() override { return OwnActive; }
  void FlushRefreshes() override { Record("FlushRefreshes"); }
  // Kept, not recorded: they come with the clock, not with the lines.
  int KeptResponsive = 0;
  std::function<void()> OnKeepResponsive;
  void KeepResponsive() override {
    ++KeptResponsive;
    if (OnKeepResponsive)
      OnKeepResponsive();
  }
  std::vector<TParseProgress> Progress;
  void ShowParseProgress(const TParseProgress& P) override { Progress.push_back(P); }

  bool InStatsLocked() const override { return InLocked; }
  bool OutStatsLocked() const override { return OutLocked; }
  void UpdateInAttackStats() override { Record("UpdateInAttackStats"); }
  void UpdateInAttackDelay() override { Record("UpdateInAttackDelay"); }
  void UpdateOutAttackStats() override { Record("UpdateOutAttackStats"); }
  void UpdateOutAttackDelay() override { Record("UpdateOutAttackDelay"); }
  void UpdateMobKillCount() override { Record("UpdateMobKillCount"); }
  void UpdateExperience() override { Record("UpdateExperience"); }
  void AddExperienceBar(int32_t V) override { Record("AddExperienceBar " + std::to_string(V)); }
  void ResetExperienceGraph() override { Record("ResetExperienceGraph"); }
  // Kept, not recorded: it comes with every tick.
  THuntStatus HuntStatus;
  int HuntStatusShown = 0;
  void ShowHuntStatus(const THuntStatus& S) override {
    HuntStatus = S;
    ++HuntStatusShown;
  }

  void ShowTradeskillTask() override { Record("ShowTradeskillTask"); }
  void ShowCraftOdds() override { Record("ShowCraftOdds"); }
  void UpdateQualityGraph() override { Record("UpdateQualityGraph"); }

  void SetFileLabel(TFileLabel L, const std::string& Text, bool PaintNow) override {
    Record("SetFileLabel " + std::to_string(static_cast<int>(L)) + " " + Text +
           (PaintNow ? " painted" : ""));
  }

  void LoadZoneMaps(const std::string& ZoneKey) override { Record("LoadZoneMaps " + ZoneKey); }
  void ShowMapPosition(int32_t East, int32_t South) override {
    Record("ShowMapPosition " + std::to_string(East) + " " + std::to_string(South));
  }

  std::vector<std::string> Take() { return std::exchange(Calls, {}); }

private:
  void Record(std::string Call) {
    Calls.push_back(Call);
    if (OnCall)
      OnCall(Call);
  }
};

} // namespace kelvo::test
