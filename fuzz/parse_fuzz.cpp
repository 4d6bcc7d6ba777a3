// libFuzzer target: arbitrary bytes as a chat log that a writer is still
// appending to, read by the line reader and handed line by line to the parser
// with every event slot wired. KelvoError is the parser's way of refusing a
// line (impossible timestamps and dates); anything else, a sanitizer report or
// a hang is a finding.
//
// The first byte picks the handlers: with bit 0 set they also change the
// parser's lists from inside the events, as handlers may (emptying the combat
// and drop lists, reloading the zone maps), so the parser must cope with its
// lists changing under it.
#include "ScratchFolder.h"
#include "chatparse/ChatParse.h"
#include "common/DateTime.h"
#include "common/KelvoError.h"
#include "input/LinedFileStream.h"
#include "input/Stream.h"
#include "platform/fake/FakeClock.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvo;

namespace {

constexpr const char* ItemsIni = "[SellValue]\n"
                                 "Rusty Sword=35\n"
                                 "Bronze Key=12\n"
                                 "Wolf Pelt=0x30\n"
                                 "Apple=2\n";

// Two zones with maps, one reached through an alias, one map with a zero
// scale (MapX refuses it).
constexpr const char* MapsIni = "[ZoneAliases]\n"
                                "Camelot_Hills=Albion_Mainland\n"
                                "\n"
                                "[Albion_Mainland]\n"
                                "MapCount=2\n"
                                "Map0_Left=10\n"
                                "Map0_Top=20\n"
                                "Map0_UPPX=800\n"
                                "Map0_UPPY=800\n"
                                "Map0_File=albion.png\n"
                                "Map0_Desc=Albion\n"
                                "Map1_UPPX=0\n"
                                "\n"
                                "[Lyonesse]\n"
                                "MapCount=1\n"
                                "Map0_Left=-5\n"
                                "Map0_Top=7\n"
                                "Map0_UPPX=300\n"
                                "Map0_UPPY=400\n"
                                "Map0_File=lyonesse.png\n"
                                "Map0_Desc=Lyonesse\n";

// Absolute, so that libFuzzer's own relative paths (corpus, artifacts) stay
// as the caller meant them: the working directory is left alone.
std::string ItemsPath, MapsPath;
struct stat ItemsStat {};

void WriteFile(const std::string& Path, const char* Text) {
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F || std::fputs(Text, F) < 0 || std::fclose(F) != 0) {
    std::perror(Path.c_str());
    std::abort();
  }
}

void RememberItems() {
  if (stat(ItemsPath.c_str(), &ItemsStat) != 0)
    ItemsStat = {};
}

// Sales write Items.ini; put it back so that every input starts from the same
// files and a crash reproduces from its input alone.
void RestoreItems() {
  struct stat Now {};
  const bool Exists = stat(ItemsPath.c_str(), &Now) == 0;
  if (Exists && Now.st_ino == ItemsStat.st_ino && Now.st_size == ItemsStat.st_size &&
      Now.st_mtim.tv_sec == ItemsStat.st_mtim.tv_sec &&
      Now.st_mtim.tv_nsec == ItemsStat.st_mtim.tv_nsec)
    return;
  WriteFile(ItemsPath, ItemsIni);
  RememberItems();
}

// Handlers fold what they read into this, so the reads are not optimised away.
volatile uint64_t Sink;

// Doubles are folded by their bits: converting a negative or huge one to an
// integer would be undefined behaviour of this harness, not of the parser.
uint64_t Bits(double D) {
  return std::bit_cast<uint64_t>(D);
}

void Look(const TAttackStats* E) {
  if (!E)
    return;
  uint64_t S = E->Name.size() + static_cast<uint64_t>(E->TotalAttacks()) +
               Bits(E->HitPercent() + E->MissPercent() + E->BlockPercent() + E->ParryPercent() +
                    E->EvadePercent());
  for (int L = -1; L <= 6; ++L)
    S += Bits(E->LocationPercent(L)) + static_cast<uint64_t>(E->LocationAvgDamage(L));
  const TOutgoingDmgList& Styles = E->Styles;
  for (const TOutgoingDamage* D : {Styles.Current, Styles.Previous})
    if (D)
      S += D->Name.size() + static_cast<uint64_t>(D->AvgDamage()) +
           Bits(D->HitPercent() + D->DamagePerSecond()) + static_cast<uint64_t>(D->LastDamage);
  for (int I = 0; I < Styles.Count(); ++I)
    S += static_cast<uint64_t>(Styles.Items(I)->TotalDamage);
  Sink = Sink + S;
}

void LookAtMaps(TDAOCChatParser& P) {
  for (int I = 0; I < P.ZoneMaps.Count(); ++I) {
    try {
      const TZoneMap* M = P.ZoneMaps.Items(I);
      Sink = Sink + static_cast<uint64_t>(M->MapX(P.LocEast)) +
             static_cast<uint64_t>(M->MapY(P.LocSouth)) + M->File.size();
    } catch (const KelvoError&) {
      // A zero scale: the map page shows the error and goes on.
    }
  }
}

void Wire(TDAOCChatParser& P, bool Meddle) {
  // Every plain slot first, then the ones that look at what they announce.
#define KELVO_WIRE(Name) P.Name = [](TDAOCChatParser& S) { Sink = Sink + S.Line.size(); };
  KELVO_CHAT_EVENTS(KELVO_WIRE)
#undef KELVO_WIRE
  const auto LookAtCurrent = [](TDAOCChatParser& S) { Look(S.Enemies.Current); };
  for (TChatEvent* Slot :
       {&P.OnIncomingStats, &P.OnParry, &P.OnBlock, &P.OnEvade, &P.OnEnemyMiss, &P.OnEnemyHit,
        &P.OnOutgoingAttack, &P.OnStylePrepared, &P.OnStylePerformed, &P.OnExtraDamage,
        &P.OnCombatTarget, &P.OnTooFatigued, &P.OnWield})
    *Slot = LookAtCurrent;
  P.OnTarget = [](TDAOCChatParser& S) {
    Look(S.Enemies.Current); // still the previous enemy
    Sink = Sink + S.Target.size();
  };
  P.OnExperience = [](TDAOCChatParser& S) {
    Look(S.Enemies.Current);
    Sink = Sink + static_cast<uint64_t>(S.Experience);
  };
  P.OnLogOpened = P.OnLogClosed = [](TDAOCChatParser& S) {
    Sink = Sink + FormatIsoDateTime(S.LogDateTime()).size();
  };
  P.OnTradeskillTask = [](TDAOCChatParser& S) {
    Sink = Sink + S.TaskNPC.size() + S.TaskItem.size();
  };
  P.OnSay = [](TDAOCChatParser& S) { Sink = Sink + S.SaidText.size(); };
  P.OnCraftMade = [](TDAOCChatParser& S, int32_t Quality) {
    Sink = Sink + static_cast<uint64_t>(S.CraftQualityCount(Quality)) +
           static_cast<uint64_t>(S.CraftCountSince(Quality)) +
           static_cast<uint64_t>(S.CraftQualityCount(101));
  };
  P.OnHealed = [](TDAOCChatParser&, int32_t Amount) {
    Sink = Sink + static_cast<uint64_t>(Amount);
  };
  P.OnAllChat = [](TDAOCChatParser&, const std::string& Text) { Sink = Sink + Text.size(); };
  const auto LookAtLast = [](TDAOCChatParser& S) {
    if (const TDropItem* D = S.Drops.Last)
      Sink = Sink + D->Name.size() + D->Source.size() + static_cast<uint64_t>(D->Value) +
             static_cast<uint64_t>(S.Drops.IndexOfDrop(D->Name, "*"));
  };
  P.OnDrop = P.OnPickUp = LookAtLast;
  P.OnZoneEnter = P.OnLocation = [](TDAOCChatParser& S) {
    Sink = Sink + S.ZoneKey().size();
    LookAtMaps(S);
  };
  P.OnZoneLeave = [](TDAOCChatParser& S) { Sink = Sink + S.Zone.size() + S.ZoneKnown; };
  if (!Meddle)
    return;
  // The combat page's reset, the drops page's reset, the map page's reload on
  // a location report, and a style list emptied while a style is announced.
  P.OnEnemyDies = [](TDAOCChatParser& S) { S.Enemies.Clear(); };
  P.OnIncomingAttack = [](TDAOCChatParser& S) {
    if (S.Enemies.Count() > 3)
      S.Enemies.Clear();
  };
  P.OnDrop = [LookAtLast](TDAOCChatParser& S) {
    LookAtLast(S);
    S.Drops.Clear();
  };
  P.OnLocation = [](TDAOCChatParser& S) {
    S.ZoneMaps.LoadForZone(S.ZoneKey());
    LookAtMaps(S);
  };
  P.OnStyleFailed = [](TDAOCChatParser& S) {
    if (S.Enemies.Current)
      S.Enemies.Current->Styles.Clear();
  };
}

// A refused line is reported by the window, and the parse goes on.
void Parse(TDAOCChatParser& P, const std::string& Line) {
  try {
    P.ParseLine(Line);
  } catch (const KelvoError&) {
  }
}

// The file-bound parser's way: the line is parsed where the reader found it.
void ParseNext(TDAOCChatParser& P, TLinedStreamWrapper& Reader) {
  try {
    P.ParseStoredLine(Reader.ReadLine(P.Line));
  } catch (const KelvoError&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Items.ini is written with fsync on each sale.
  const std::string Dir = fuzz::MakeScratchFolder("kelvo-fuzz");
  if (mkdir((Dir + "/maps").c_str(), 0755) != 0) {
    std::perror(Dir.c_str());
    std::abort();
  }
  ItemsPath = Dir + "/Items.ini";
  MapsPath = Dir + "/maps/maps.ini";
  WriteFile(ItemsPath, ItemsIni);
  WriteFile(MapsPath, MapsIni);
  RememberItems();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view In(reinterpret_cast<const char*>(Data), Size);
  const unsigned First = Size > 0 ? Data[0] : 0;
  TFakeClock Clock;
  TDAOCChatParser P(Clock);
  P.Drops.ItemsFileName = ItemsPath;
  P.ZoneMaps.MapsFileName = MapsPath;
  Wire(P, (First & 1) != 0);

  // The writer is caught mid-way: the reader drains the first part, often
  // ending inside a line, then the rest arrives.
  const size_t Cut = (Size * 7 / 11 + First) % (Size + 1);
  TMemoryStream Stream(std::string(In.substr(0, Cut)));
  TLinedStreamWrapper Reader(&Stream);
  const size_t RepeatAt = Size % 7; // this line goes in twice, around a Reset
  size_t LineNo = 0;
  std::string Line;
  const auto Drain = [&] {
    while (!Reader.Eof()) {
      ParseNext(P, Reader);
      if (LineNo++ == RepeatAt) {
        Line = P.Line;
        P.Reset();
        Parse(P, Line);
      }
      Clock.Sleep(250);
    }
  };
  Drain();
  Stream.Append(In.substr(Cut));
  Drain();
  // A last line that never got its carriage return.
  if (!Reader.Carry().empty()) {
    Line = Reader.Carry();
    Parse(P, Line);
  }
  RestoreItems();
  return 0;
}
