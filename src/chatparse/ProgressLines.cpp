// Progress, loot and crafting lines: points, drops, pick-ups, merchant
// sales, items made and tradeskill tasks.
#include "chatparse/ChatParse.h"
#include "chatparse/TextHelpers.h"
#include "common/Text.h"
#include "common/WrapInt.h"

namespace kelvo {

namespace {

// Collects words from Pos until one equals Stop exactly, joined by single
// blanks. False when the line ends first.
bool CollectWordsUntil(std::string_view L, int& Pos, std::string_view Stop, std::string& Out) {
  for (;;) {
    const std::string_view Word = NextWord(L, Pos);
    if (Word.empty())
      return false;
    if (Word == Stop)
      return true;
    if (!Out.empty())
      Out += ' ';
    Out += Word;
  }
}

} // namespace

void TDAOCChatParser::YouGet(std::string_view L) {
  int Pos = 19;
  const int32_t N = ReadNumberCommas(L, Pos);
  if (N == 0) {
    const int Q = TextPos(" and put it in your backpack.", L);
    if (Q == 0)
      return;
    Drops.AddDrop(CutView(L, 22, Q - 22), "*");
    Raise(OnPickUp);
    return;
  }
  if (L.find(" experience points") != std::string_view::npos) {
    if (Enemies.Current)
      Enemies.Current->LastExperience = N;
    Experience += N;
    if (Enemies.Current) {
      Enemies.Current->LastInAttackTick = 0;
      Enemies.Current->Kills = WrapAdd(Enemies.Current->Kills, 1);
    }
    Raise(OnExperience);
  } else if (L.find(" realm points") != std::string_view::npos) {
    RealmPoints = WrapAdd(RealmPoints, N);
    Raise(OnRealmPoints);
  } else if (L.find(" Specialization Points ") != std::string_view::npos) {
    // Specialization points are not tallied.
  } else {
    BountyPoints = WrapAdd(BountyPoints, N);
    Raise(OnBountyPoints);
  }
}

void TDAOCChatParser::Drop(std::string_view L, int P) {
  const int Len = static_cast<int>(L.size());
  const std::string_view Source = StripThe(CutView(L, 12, P - 12));
  std::string_view Item = CutView(L, P + 7, Len - P - 7);
  // Drops the article "a " (and the "a" of "an", whose blank the trim takes).
  if (!Item.empty() && Item[0] == 'a')
    Item.remove_prefix(Item.size() < 2 ? Item.size() : 2);
  Drops.AddDrop(TrimView(Item), Source);
  Raise(OnDrop);
}

void TDAOCChatParser::Sale(std::string_view L, int P) {
  const int Len = static_cast<int>(L.size());
  int Pos = P + 11;
  const int32_t N = ReadNumber(L, Pos);
  // Only sales paid in copper alone can be read.
  if (NextWord(L, Pos) != "copper" || NextWord(L, Pos) != "for" || NextWord(L, Pos) != "the")
    return;
  const std::string Item = Cut(L, Pos + 1, Len - Pos - 1);
  bool Matched = false;
  for (const int I : Drops.IndexesOfName(Item)) {
    Drops.Items(I)->SetValue(N);
    Matched = true;
  }
  if (!Matched)
    Drops.AddDrop(Item, "")->SetValue(N);
}

void TDAOCChatParser::ItemMade(std::string_view L) {
  const int P = TextPos("!  (", L);
  int Pos = P + 4;
  const int32_t Quality = P > 0 ? ReadNumber(L, Pos) : 0;
  if (Quality >= 94 && Quality <= 100)
    CraftQualityCounts[Quality - 94] = WrapAdd(CraftQualityCounts[Quality - 94], 1);
  CraftTotal = WrapAdd(CraftTotal, 1);
  for (int Q = 94; Q <= 100; ++Q)
    CraftSince[Q - 94] = Quality < Q ? WrapAdd(CraftSince[Q - 94], 1) : 0;
  if (OnCraftMade)
    OnCraftMade(*this, Quality);
  if (Quality == 100)
    Raise(OnMasterpiece);
}

// A task line without its stop word is another player's chat that happens
// to match; it leaves the current task as it was and raises nothing.
void TDAOCChatParser::TaskGiven(std::string_view L) {
  const int Len = static_cast<int>(L.size());
  int Pos = 42;
  std::string Item;
  if (!CollectWordsUntil(L, Pos, "for", Item))
    return;
  TaskItem = std::move(Item);
  TaskNPC = Cut(L, Pos + 1, Len - Pos - 1);
  Raise(OnTradeskillTask);
}

void TDAOCChatParser::TaskReminder(std::string_view L) {
  int Pos = TextPos("\"", L);
  if (Pos == 0)
    Pos = 1;
  std::string Npc, Item;
  if (!CollectWordsUntil(L, Pos, "wants", Npc))
    return;
  NextWord(L, Pos); // the article
  if (!CollectWordsUntil(L, Pos, "made", Item))
    return;
  TaskNPC = std::move(Npc);
  TaskItem = std::move(Item);
  Raise(OnTradeskillTask);
}

} // namespace kelvo
