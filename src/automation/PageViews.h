#pragma once
// What the engine shows on each page of the main window. Each page implements
// its own view; tests use one recording fake for all of them. A refresh reads
// the model when it runs (or, while refreshes are held, when it is flushed).
#include "automation/MainView.h"

#include <cstdint>
#include <string>

namespace kelvo {

// What the hunt assist is doing, for the player watching the game.
struct THuntStatus {
  uint8_t AttackState = 0;
  uint8_t NextStyle = 0;   // the pending (even) or typed (odd) style slot
  uint32_t RestLeftMs = 0; // while resting; 0 otherwise
  int32_t StyleTimingFudge = 0;
};

// The combat page: its two side locks, its refreshes, the experience bars
// and the hunt assist's state.
class TCombatView {
public:
  virtual ~TCombatView() = default;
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
  virtual void ShowHuntStatus(const THuntStatus& Status) = 0;
};

// The tasking page: the task, the crafting odds and the quality graph.
class TTaskView {
public:
  virtual ~TTaskView() = default;
  virtual void ShowTradeskillTask() = 0;
  virtual void ShowCraftOdds() = 0;
  virtual void UpdateQualityGraph() = 0;
};

// The value labels of the File page.
enum class TFileLabel { FullFileName, FilePos, PollFileName, FileSize };

// How far a whole-file parse has come.
struct TParseProgress {
  bool Running = false; // false once, when it has ended (read whole, cancelled or failed)
  int64_t Done = 0;     // bytes read
  int64_t Size = 0;     // the file's size when last asked
  double BytesPerSecond = 0;
};

// The File page's labels and the progress of a whole-file parse. PaintNow:
// the label is painted at once.
class TFileView {
public:
  virtual ~TFileView() = default;
  virtual void SetFileLabel(TFileLabel Label, const std::string& Text, bool PaintNow) = 0;
  virtual void ShowParseProgress(const TParseProgress& Progress) = 0;
};

// The map page: a location report fills its map selector for the zone and
// shows the position on the map chosen. The page jump that follows goes
// through TMainView.
class TMapView {
public:
  virtual ~TMapView() = default;
  virtual void LoadZoneMaps(const std::string& ZoneKey) = 0;
  virtual void ShowMapPosition(int32_t East, int32_t South) = 0;
};

// The window and its pages, as the engine is given them. Each must outlive
// the engine.
struct TViews {
  TMainView& Main;
  TCombatView& Combat;
  TTaskView& Task;
  TFileView& File;
  TMapView& Map;
};

} // namespace kelvo
