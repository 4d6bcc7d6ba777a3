#pragma once
// The combat statistics page: what the current enemy did to the player, what
// the player did to it per combat style, and the experience earned. It reads
// the parser's model and counts nothing itself.
#include <QWidget>

#include <cstdint>

namespace kelvo {

class TMainHandlers;

class TCombatPage final : public QWidget {
  Q_OBJECT

public:
  TCombatPage(TMainHandlers& Core, QWidget* Parent = nullptr);
  ~TCombatPage() override;

  // The page refreshes. While a whole file is parsed they are held back and
  // done by FlushRefreshes, showing what they would have shown when asked.
  void UpdateInAttackStats();
  void UpdateInAttackDelay();
  void UpdateOutAttackStats();
  void UpdateOutAttackDelay();
  void UpdateMobKillCount();
  void UpdateExperience();
  void AddExperienceBar(int32_t Value);
  void FlushRefreshes();

  bool InStatsLocked() const;
  bool OutStatsLocked() const;

  // Anchors the chart to all four sides of the page (when the window is shown).
  void AnchorChart();

private:
  struct TImpl;
  TImpl* FImpl;
};

} // namespace kelvo
