// SCAFFOLD: replaced by the combat page implementation.
#include "ui/CombatPage.h"
namespace kelvo {
struct TCombatPage::TImpl {};
TCombatPage::TCombatPage(TMainHandlers&, QWidget* Parent) : QWidget(Parent), FImpl(new TImpl) {}
TCombatPage::~TCombatPage() { delete FImpl; }
void TCombatPage::UpdateInAttackStats() {}
void TCombatPage::UpdateInAttackDelay() {}
void TCombatPage::UpdateOutAttackStats() {}
void TCombatPage::UpdateOutAttackDelay() {}
void TCombatPage::UpdateMobKillCount() {}
void TCombatPage::UpdateExperience() {}
void TCombatPage::AddExperienceBar(int32_t) {}
void TCombatPage::FlushRefreshes() {}
bool TCombatPage::InStatsLocked() const { return false; }
bool TCombatPage::OutStatsLocked() const { return false; }
void TCombatPage::AnchorChart() {}
} // namespace kelvo
