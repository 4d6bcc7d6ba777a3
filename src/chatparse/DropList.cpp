#include "chatparse/DropList.h"

#include "chatparse/TextHelpers.h"
#include "common/IniFile.h"
#include "common/Text.h"

#include <charconv>

namespace kelvo {

namespace {
constexpr std::string_view SellValueSection = "SellValue";
}

bool IsMagicName(std::string_view Name) {
  const int Len = static_cast<int>(Name.size());
  int Pos = 1;
  while (Pos < Len) {
    const std::string_view Word = NextWord(Name, Pos);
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
    std::vector<int>& Named = FIndex[FoldCase(Name)];
    Named.push_back(Index);
    Item->FirstOfName = Named.front();
    PairKey(FKey, Name, Source);
    FPairIndex.emplace(FKey, Index);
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
  FKey.clear();
  AppendFolded(FKey, Name);
  const auto It = FIndex.find(FKey);
  return It == FIndex.end() ? None : It->second;
}

void TDropItemList::PairKey(std::string& Key, std::string_view Name, std::string_view Source) {
  // The name's length first, so that no two pairs share a key (names may
  // hold any byte, NUL included).
  char Digits[24];
  char* End = std::to_chars(Digits, Digits + sizeof Digits - 1, Name.size()).ptr;
  *End++ = ':';
  Key.assign(Digits, End);
  AppendFolded(Key, Name);
  AppendFolded(Key, Source);
}

int TDropItemList::IndexOfDrop(std::string_view Name, std::string_view Source) const {
  if (Source == "*") {
    // A pick-up names the item that was just dropped: the first item of its
    // name is then known without a lookup.
    if (Last && Last->Name.size() == Name.size() && SameText(Last->Name, Name))
      return Last->FirstOfName;
    const std::vector<int>& Named = IndexesOfName(Name);
    return Named.empty() ? -1 : Named.front();
  }
  PairKey(FKey, Name, Source);
  const auto It = FPairIndex.find(FKey);
  return It == FPairIndex.end() ? -1 : It->second;
}

void TDropItemList::Clear() {
  Last = nullptr;
  FIndex.clear();
  FPairIndex.clear();
  FItems.clear();
}

} // namespace kelvo
