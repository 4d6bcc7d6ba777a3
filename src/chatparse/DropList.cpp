#include "chatparse/DropList.h"

#include "chatparse/TextHelpers.h"
#include "common/IniFile.h"
#include "common/Text.h"

namespace kelvo {

namespace {
constexpr std::string_view SellValueSection = "SellValue";
}

bool IsMagicName(std::string_view Name) {
  const int Len = static_cast<int>(Name.size());
  int Pos = 1;
  while (Pos < Len) {
    const std::string Word = NextWord(Name, Pos);
    if (!Word.empty() && !(Word[0] >= 'A' && Word[0] <= 'Z'))
      return false;
  }
  return true;
}

void TDropItem::SetName(std::string_view NewName) {
  Name = std::string(NewName);
  IsMagic = IsMagicName(Name);
  LoadValue();
}

void TDropItem::LoadValue() {
  if (!Owner || !TIniFile::IsStorableKey(Name))
    return;
  Value = Owner->FValues.Read(Owner->ItemsFileName).ReadInteger(SellValueSection, Name, Value);
}

void TDropItem::SaveValue() {
  if (!Owner || !TIniFile::IsStorableKey(Name))
    return;
  Owner->FValues.WriteInteger(Owner->ItemsFileName, SellValueSection, Name, Value);
}

void TDropItem::SetValue(int32_t V) {
  if (V == Value)
    return;
  Value = V;
  SaveValue();
}

TDropItem* TDropItemList::AddDrop(std::string_view Name, std::string_view Source) {
  const int I = IndexOfDrop(Name, Source);
  TDropItem* Item;
  if (I < 0) {
    auto New = std::make_unique<TDropItem>();
    New->Owner = this;
    Item = New.get();
    FItems.push_back(std::move(New));
    const int Index = static_cast<int>(FItems.size()) - 1;
    FIndex[FoldCase(Name)].push_back(Index);
    FPairIndex.emplace(PairKey(Name, Source), Index);
    Item->Source = std::string(Source);
    Item->SetName(Name);
  } else {
    Item = FItems[static_cast<size_t>(I)].get();
  }
  Last = Item;
  return Item;
}

const std::vector<int>& TDropItemList::IndexesOfName(std::string_view Name) const {
  static const std::vector<int> None;
  const auto It = FIndex.find(FoldCase(Name));
  return It == FIndex.end() ? None : It->second;
}

std::string TDropItemList::PairKey(std::string_view Name, std::string_view Source) {
  // The name's length first, so that no two pairs share a key (names may
  // hold any byte, NUL included).
  std::string Key = std::to_string(Name.size());
  Key += ':';
  AppendFolded(Key, Name);
  AppendFolded(Key, Source);
  return Key;
}

int TDropItemList::IndexOfDrop(std::string_view Name, std::string_view Source) const {
  if (Source == "*") {
    const std::vector<int>& Named = IndexesOfName(Name);
    return Named.empty() ? -1 : Named.front();
  }
  const auto It = FPairIndex.find(PairKey(Name, Source));
  return It == FPairIndex.end() ? -1 : It->second;
}

void TDropItemList::Clear() {
  Last = nullptr;
  FIndex.clear();
  FPairIndex.clear();
  FItems.clear();
}

} // namespace kelvo
