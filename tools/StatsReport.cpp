/*
 * Renders a finished parse in two forms, as JSON through a small streaming writer and as plain
 * text on an ostream, reading the parser and the run's counts without changing them. On the JSON
 * side one TJsonOut is driven from top to bottom and the helpers append to it, so the order of
 * calls is the order of the output. Each Open needs its Close, and each Key exactly one value
 * after it. Names and chat text are held in Latin-1 and become UTF-8 on the way out in both
 * reports.
 */
#include "StatsReport.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace kelvo {

namespace {

// Writes JSON text straight into a string, laid out as nlohmann::json's
// dump(2) lays it out (two blanks per level, one member or element per
// line, "[]" and "{}" when empty), which the report's readers and its golden
// test know. Building the document as a tree first cost more than the parse
// of a long log: a log names thousands of enemies, styles and items.
class TJsonOut {
public:
  // The text goes to To in pieces as it is written, so that a report of
  // many megabytes is never held whole.
  explicit TJsonOut(std::FILE* To) : FTo(To) { FOut.reserve(SpillAt + 4096); }
  // The tail of the document reaches the stream only here, so the FILE must outlive the writer.
  ~TJsonOut() { Spill(); }
  TJsonOut(const TJsonOut&) = delete;
  TJsonOut& operator=(const TJsonOut&) = delete;

  // Skips Item, so neither a comma nor an indent is added; it serves for the line break after the
  // outermost bracket.
  void Raw(char C) { FOut += C; }
  // A short write leaves its mark in the stream's error flag, which kelvo-stats tests with ferror
  // before it exits.
  void Spill() {
    std::fwrite(FOut.data(), 1, FOut.size(), FTo);
    FOut.clear();
  }

  // Item runs before the push, so the comma and indent count for the parent; the pushed flag then
  // marks the new container as empty.
  void Open(char Bracket) {
    Item();
    FOut += Bracket;
    FEmpty.push_back(true);
  }
  // The pop comes before NewLine, so the closing bracket is indented like the line that opened it.
  // An empty container skips the break and stays "[]" or "{}". Calling this with nothing open is
  // undefined, as back() needs an element.
  void Close(char Bracket) {
    const bool Empty = FEmpty.back();
    FEmpty.pop_back();
    if (!Empty)
      NewLine();
    FOut += Bracket;
  }
  // Item treats the name as the next member; the flag then tells the following Item to keep the
  // value on the same line.
  void Key(std::string_view Name) {
    Item();
    Quoted(Name);
    FOut += ": ";
    FAfterKey = true;
  }
  void Int(int64_t V) {
    Item();
    char Buf[24];
    // The longest int64_t takes 20 characters, sign included, so 24 are enough. to_chars writes no
    // terminator, hence the length from the returned pointer.
    FOut.append(Buf, static_cast<size_t>(std::to_chars(Buf, Buf + sizeof Buf, V).ptr - Buf));
  }
  void Bool(bool V) {
    Item();
    FOut += V ? "true" : "false";
  }
  void Null() {
    Item();
    FOut += "null";
  }
  // Text in the game's Latin-1, written as UTF-8.
  void Text(std::string_view S) {
    Item();
    FOut += '"';
    for (const char C : S) {
      const auto B = static_cast<unsigned char>(C);
      // Latin-1 codes equal Unicode code points, so a high byte becomes two: 0xE9 gives 0xC0 | 3 =
      // 0xC3 and 0x80 | 0x29 = 0xA9.
      if (B >= 0x80) {
        FOut += static_cast<char>(0xC0 | B >> 6);
        FOut += static_cast<char>(0x80 | (B & 0x3F));
      } else {
        Escaped(B);
      }
    }
    FOut += '"';
  }
  // Text that is plain ASCII already (member names, the date).
  void Ascii(std::string_view S) {
    Item();
    Quoted(S);
  }

  void Member(std::string_view Name, int64_t V) {
    Key(Name);
    Int(V);
  }
  void MemberText(std::string_view Name, std::string_view V) {
    Key(Name);
    Text(V);
  }

private:
  // Before a member or element: the comma and line break, but nothing for
  // the value that follows a member's name.
  void Item() {
    // The size is tested between items only, so the buffer may pass SpillAt by one item's text;
    // the 4096 bytes reserved beyond it absorb that for ordinary names without a reallocation.
    if (FOut.size() >= SpillAt)
      Spill();
    if (FAfterKey) {
      FAfterKey = false;
      return;
    }
    // The outermost value has no container around it and so needs no separator.
    if (FEmpty.empty())
      return;
    // For 1 and 2 in an array, the first finds the flag true and writes no comma, then clears it;
    // the second finds it false and writes one.
    if (!FEmpty.back())
      FOut += ',';
    FEmpty.back() = false;
    NewLine();
  }
  // Bytes from 0x80 up pass unchanged, so callers must hand over ASCII or finished UTF-8, not
  // Latin-1.
  void Quoted(std::string_view S) {
    FOut += '"';
    for (const char C : S)
      Escaped(static_cast<unsigned char>(C));
    FOut += '"';
  }
  void NewLine() {
    FOut += '\n';
    // The depth is the number of open containers: a member of the root object gets two blanks, a
    // field of an enemy in the "enemies" array six.
    FOut.append(2 * FEmpty.size(), ' ');
  }
  // The escapes nlohmann::json writes: the short ones, \u00XX (lower-case
  // hex) for other control characters, and every other byte as it is.
  void Escaped(unsigned char B) {
    switch (B) {
    case '"':
      FOut += "\\\"";
      return;
    case '\\':
      FOut += "\\\\";
      return;
    case '\b':
      FOut += "\\b";
      return;
    case '\f':
      FOut += "\\f";
      return;
    case '\n':
      FOut += "\\n";
      return;
    case '\r':
      FOut += "\\r";
      return;
    case '\t':
      FOut += "\\t";
      return;
    default:
      break;
    }
    if (B < 0x20) {
      static constexpr char Hex[] = "0123456789abcdef";
      FOut += "\\u00";
      FOut += Hex[B >> 4];
      FOut += Hex[B & 0xF];
    } else {
      FOut += static_cast<char>(B);
    }
  }

  static constexpr size_t SpillAt = 64 * 1024;
  std::FILE* FTo;
  std::string FOut;
  std::vector<bool> FEmpty; // per open container: nothing written in it yet
  // Set by Key and used up by the next Item.
  bool FAfterKey = false;
};

// A null pointer means no such style, while a style with an empty name is written as "", which the
// text report calls plain attacks.
void NameOrNull(TJsonOut& J, std::string_view Name, const TOutgoingDamage* S) {
  J.Key(Name);
  if (S)
    J.Text(S->Name);
  else
    J.Null();
}

// Readers tell the two numbers apart by position alone: count first, then damage.
void BodyHits(TJsonOut& J, std::string_view Name, const TBodyHits& H) {
  J.Key(Name);
  J.Open('[');
  J.Int(H.Count);
  J.Int(H.Damage);
  J.Close(']');
}

// Writes the stored counters; hit percentages and damage per second, which the text report asks of
// the same objects, are left out.
void EnemyJson(TJsonOut& J, const TAttackStats& E) {
  J.Open('{');
  J.MemberText("name", E.Name);
  J.Member("evades", E.Evades);
  J.Member("blocks", E.Blocks);
  J.Member("parries", E.Parries);
  J.Member("misses", E.Misses);
  J.Key("hits");
  J.Open('{');
  BodyHits(J, "head", E.HitsHead);
  BodyHits(J, "arm", E.HitsArm);
  BodyHits(J, "torso", E.HitsTorso);
  BodyHits(J, "hand", E.HitsHand);
  BodyHits(J, "leg", E.HitsLeg);
  BodyHits(J, "foot", E.HitsFoot);
  J.Close('}');
  J.Member("in_interval_avg", E.InIntervalAvg);
  J.Member("in_interval_count", E.InIntervalCount);
  J.Member("kills", E.Kills);
  J.Member("last_experience", E.LastExperience);
  NameOrNull(J, "current_style", E.Styles.Current);
  NameOrNull(J, "previous_style", E.Styles.Previous);
  J.Key("styles");
  J.Open('[');
  for (int I = 0; I < E.Styles.Count(); ++I) {
    const TOutgoingDamage& S = *E.Styles.Items(I);
    J.Open('{');
    J.MemberText("name", S.Name);
    J.Member("attempts", S.Attempts);
    J.Member("hits", S.Hits);
    J.Member("min_damage", S.MinDamage);
    J.Member("max_damage", S.MaxDamage);
    J.Member("total_damage", S.TotalDamage);
    J.Member("last_kind", S.LastKind);
    J.Close('}');
  }
  J.Close(']');
  J.Close('}');
}

// The reference to an array of seven makes the compiler refuse an array of another length.
void CraftArray(TJsonOut& J, std::string_view Name, const int32_t (&Counts)[7]) {
  J.Key(Name);
  J.Open('[');
  for (const int32_t C : Counts)
    J.Int(C);
  J.Close(']');
}

// Format must take exactly two strings. snprintf cuts the result at 511 bytes and always
// terminates it.
std::string Fmt(const char* Format, const std::string& A, const std::string& B) {
  char Buf[512];
  std::snprintf(Buf, sizeof Buf, Format, A.c_str(), B.c_str());
  return Buf;
}

} // namespace

// The last bytes leave the writer when J is destroyed at return, so a caller can judge success
// only after that, by checking To.
void WriteStatsJson(std::FILE* To, const TDAOCChatParser& P, const TParseRun& Run) {
  TJsonOut J(To);
  J.Open('{');
  J.Member("lines", Run.Lines);
  J.Member("bytes", Run.Bytes);
  J.Key("log_open");
  J.Bool(P.LogOpen);
  J.Key("log_date_time");
  // Written as it stands even when the clock is still zero, where the text report prints "-".
  J.Ascii(FormatIsoDateTime(P.LogDateTime()));
  J.MemberText("zone", P.Zone);
  J.Key("zone_known");
  J.Bool(P.ZoneKnown);
  J.Member("loc_east", P.LocEast);
  J.Member("loc_south", P.LocSouth);
  J.MemberText("target", P.Target);
  J.MemberText("task_npc", P.TaskNPC);
  J.MemberText("task_item", P.TaskItem);
  J.MemberText("said_text", P.SaidText);
  J.Member("experience", P.Experience);
  J.Member("realm_points", P.RealmPoints);
  J.Member("bounty_points", P.BountyPoints);
  CraftArray(J, "craft_counts", P.CraftQualityCounts);
  J.Member("craft_total", P.CraftTotal);
  CraftArray(J, "craft_since", P.CraftSince);
  J.Member("out_interval_avg", P.Enemies.OutIntervalAvg);
  J.Member("out_interval_count", P.Enemies.OutIntervalCount);
  J.Key("current_enemy");
  if (P.Enemies.Current)
    J.Text(P.Enemies.Current->Name);
  else
    J.Null();
  J.Key("enemies");
  J.Open('[');
  for (int I = 0; I < P.Enemies.Count(); ++I)
    EnemyJson(J, *P.Enemies.Items(I));
  J.Close(']');
  J.Key("drops");
  J.Open('[');
  for (int I = 0; I < P.Drops.Count(); ++I) {
    const TDropItem& D = *P.Drops.Items(I);
    J.Open('{');
    J.MemberText("name", D.Name);
    J.MemberText("source", D.Source);
    J.Key("magic");
    J.Bool(D.IsMagic);
    J.Member("value", D.Value);
    J.Close('}');
  }
  J.Close(']');
  J.Key("last_drop");
  if (P.Drops.Last)
    J.Text(P.Drops.Last->Name);
  else
    J.Null();
  J.Key("events");
  J.Open('{');
  // An event that is missing here was raised zero times. The names go through Key and so must be
  // ASCII.
  for (const auto& [Name, Count] : Run.Events)
    J.Member(Name, Count);
  J.Close('}');
  J.Close('}');
  J.Raw('\n');
}

void WriteTextReport(std::ostream& Out, const TDAOCChatParser& P, const TParseRun& Run) {
  // The stream gets UTF-8, so each string taken from the parser passes through here first.
  const auto T = [](std::string_view S) { return Latin1ToUtf8(S); };
  Out << "Lines parsed:    " << FormatThousands64(Run.Lines) << " (" << FormatThousands64(Run.Bytes)
      << " bytes)\n";
  // The clock starts at the zero date, which no line of a real log sets.
  Out << "Log clock:       "
      << (P.LogDateTime() == 0 ? std::string("-") : FormatIsoDateTime(P.LogDateTime()))
      << (P.LogOpen ? " (logging on)" : " (logging off)") << "\n";
  Out << "Zone:            " << (P.ZoneKnown ? T(P.Zone) : std::string("(unknown)")) << "\n";
  Out << "Location:        " << FormatThousands(P.LocEast) << " East  "
      << FormatThousands(P.LocSouth) << " South\n";
  Out << "Target:          " << T(P.Target) << "\n";
  Out << "Experience:      " << FormatThousands64(P.Experience) << "\n";
  Out << "Realm points:    " << FormatThousands(P.RealmPoints) << " ("
      << FormatThousands(P.BountyPoints) << " bounty)\n";

  Out << "\nEnemies (" << P.Enemies.Count()
      << "), current: " << (P.Enemies.Current ? T(P.Enemies.Current->Name) : std::string("none"))
      << "; attack interval " << P.Enemies.OutIntervalAvg << " ms over "
      << P.Enemies.OutIntervalCount << "\n";
  // Pairs each caption with its location constant so that one loop prints all six, in the order of
  // the JSON "hits" object.
  static constexpr struct {
    const char* Caption;
    int Location;
  } Body[] = {{"Head", blHead}, {"Arm", blArm}, {"Torso", blTorso},
              {"Hand", blHand}, {"Leg", blLeg}, {"Foot", blFoot}};
  for (int I = 0; I < P.Enemies.Count(); ++I) {
    const TAttackStats& E = *P.Enemies.Items(I);
    Out << "\n  " << T(E.Name) << ": " << E.TotalAttacks() << " attacks, kills "
        << FormatThousands(E.Kills) << ", last experience " << FormatThousands(E.LastExperience)
        << ", attack interval " << E.InIntervalAvg << " ms over " << E.InIntervalCount << "\n";
    Out << "    Hits " << E.TotalHits() << " (" << FormatPercent(E.HitPercent()) << ")  Misses "
        << E.Misses << " (" << FormatPercent(E.MissPercent()) << ")  Blocks " << E.Blocks << " ("
        << FormatPercent(E.BlockPercent()) << ")  Parries " << E.Parries << " ("
        << FormatPercent(E.ParryPercent()) << ")  Evades " << E.Evades << " ("
        << FormatPercent(E.EvadePercent()) << ")\n";
    Out << "    Damage taken " << E.TotalDamage() << ":";
    for (const auto& B : Body) {
      // The pointer is used without a test, so Body may list only locations that Location knows.
      const TBodyHits& H = *E.Location(B.Location);
      Out << "  " << B.Caption << " " << H.Count << " ("
          << FormatPercent(E.LocationPercent(B.Location)) << ") " << H.Damage << " avg "
          << E.LocationAvgDamage(B.Location);
    }
    Out << "\n";
    for (int J = 0; J < E.Styles.Count(); ++J) {
      const TOutgoingDamage& S = *E.Styles.Items(J);
      char Dps[32];
      // Formatting into a buffer gives one decimal, 12.34 becoming 12.3, without changing the
      // precision set on the caller's stream.
      std::snprintf(Dps, sizeof Dps, "%.1f", S.DamagePerSecond());
      Out << "    Style " << (S.Name.empty() ? std::string("(plain attacks)") : T(S.Name))
          << ": attempts " << S.Attempts << ", hits " << S.Hits << " ("
          << FormatPercent(S.HitPercent()) << "), min " << S.MinDamage << ", max " << S.MaxDamage
          << ", average " << S.AvgDamage() << ", DPS " << Dps << "\n";
    }
  }

  Out << "\nCrafting: " << FormatThousands(P.CraftTotal) << " made";
  // Seven qualities, as many as the JSON craft arrays have elements.
  for (int Q = 94; Q <= 100; ++Q)
    Out << "  " << Q << ": " << P.CraftQualityCount(Q);
  // One of the two names is enough to show a task; "none" needs both to be empty.
  Out << "\nCurrent task: "
      << (P.TaskItem.empty() && P.TaskNPC.empty() ? std::string("none")
                                                  : T(P.TaskItem) + " for " + T(P.TaskNPC))
      << "\n";

  Out << "\nDrops (" << P.Drops.Count() << "):\n";
  for (int I = 0; I < P.Drops.Count(); ++I) {
    const TDropItem& D = *P.Drops.Items(I);
    // The conversion to UTF-8 comes before the padding, so the width of 25 counts bytes; a longer
    // name is not cut to fit the column.
    Out << "  " << Fmt("%-25s %-25s", T(D.Name), T(D.Source)) << " " << YesNo(D.IsMagic) << " "
        << D.Value << "\n";
  }
}

} // namespace kelvo
