// SCAFFOLD: replaced by the tasking page implementation.
#include "ui/TaskPage.h"
namespace kelvo {
struct TTaskPage::TImpl {};
TTaskPage::TTaskPage(TMainHandlers&, QWidget* Parent) : QWidget(Parent), FImpl(new TImpl) {}
TTaskPage::~TTaskPage() { delete FImpl; }
void TTaskPage::ShowTradeskillTask() {}
void TTaskPage::ShowCraftOdds() {}
void TTaskPage::UpdateQualityGraph() {}
void TTaskPage::FlushRefreshes() {}
} // namespace kelvo
