/*
 * Turns each name and source the parser reports into one record, found again through two indexes
 * instead of a list scan. AddDrop looks the pair up, creates and indexes a record if there is
 * none, and makes the result Last. Naming a new record loads its sell value through the owning
 * list's cached INI file, and SetValue writes changes back the same way. Records stay at their
 * index until Clear, so both indexes can hold plain positions.
 */
#include "chatparse/DropList.h"

#include "chatparse/TextHelpers.h"
#include "common/IniFile.h"
#include "common/KelvoError.h"
#include "common/Text.h"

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
  // A record without an owner has no file to read, so AddDrop must set Owner before it calls
  // SetName.
  if (!Owner || !TIniFile::IsStorableKey(Name))
    return;
  if (const TIniFile* Values = Owner->UsableValues())
    Value = Values->ReadInteger(SellValueSection, Name, Value);
}

void TDropItem::SaveValue() {
  if (!Owner || !TIniFile::IsStorableKey(Name) || !Owner->UsableValues())
    return;
  // A file that cannot take the value must not stop the parse: the value is
  // known for this run all the same.
  try {
    Owner->FValues.WriteInteger(Owner->ItemsFileName, SellValueSection, Name, Value);
  } catch (const KelvoError& E) {
    Owner->Warn(std::string(E.what()) + ". Sell values are kept for this run only.");
  }
}

void TDropItem::SetValue(int32_t V) {
  // An unchanged value returns here, so repeated sales at one price do not touch the file.
  if (V == Value)
    return;
  Value = V;
  SaveValue();
}

TDropItem* TDropItemList::AddDrop(std::string_view Name, std::string_view Source) {
  // With source "*" this finds a record of the name from any source, so a "*" record is created
  // only for a name not yet listed.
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
    // With "Rusty Sword" from one enemy at index 0 and from another at index 3, both records hold
    // 0 here.
    Item->FirstOfName = Named.front();
    FPairIndex.Add(PairHash(Name, Source), Index);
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

uint64_t TDropItemList::PairHash(std::string_view Name, std::string_view Source) {
  return FoldedHash(Source, FoldedHash(Name, 0));
}

int TDropItemList::ScanForPair(std::string_view Name, std::string_view Source) const {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (SameText(FItems[I]->Name, Name) && SameText(FItems[I]->Source, Source))
      return static_cast<int>(I);
  return -1;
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
  // AddDrop enters each new pair under this same hash, so a miss means the pair is not listed.
  const int32_t I = FPairIndex.Find(PairHash(Name, Source));
  if (I < 0)
    return -1;
  const TDropItem& Item = *FItems[static_cast<size_t>(I)];
  if (SameText(Item.Name, Name) && SameText(Item.Source, Source))
    return I;
  return ScanForPair(Name, Source);
}

const TIniFile* TDropItemList::UsableValues() {
  const TIniFile& Values = FValues.Read(ItemsFileName);
  if (Values.Problem().empty())
    return &Values;
  Warn("Cannot use " + ItemsFileName + ": " + Values.Problem() +
       ". Sell values are kept for this run only.");
  return nullptr;
}

void TDropItemList::Warn(const std::string& Text) {
  // The text is remembered even while OnWarning is empty, so a handler set later is not told of
  // it.
  if (FWarned.insert(Text).second && OnWarning)
    OnWarning(Text);
}

void TDropItemList::Clear() {
  // Last points into FItems and must not outlive it; pointers returned by AddDrop also end here.
  // FWarned is kept, so old warnings are not repeated.
  Last = nullptr;
  FIndex.clear();
  FPairIndex.Clear();
  FItems.clear();
}

} // namespace kelvo
