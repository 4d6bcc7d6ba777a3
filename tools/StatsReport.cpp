#include "StatsReport.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace kelvo {

namespace {

using Json = nlohmann::ordered_json;

Json Text(std::string_view S) {
  return Latin1ToUtf8(S);
}

Json NameOrNull(const TOutgoingDamage* S) {
  return S ? Text(S->Name) : Json(nullptr);
}

Json BodyHits(const TBodyHits& H) {
  return Json::array({H.Count, H.Damage});
}

Json EnemyJson(const TAttackStats& E) {
  Json Styles = Json::array();
  for (int I = 0; I < E.Styles.Count(); ++I) {
    const TOutgoingDamage& S = *E.Styles.Items(I);
    Styles.push_back({{"name", Text(S.Name)},
                      {"attempts", S.Attempts},
                      {"hits", S.Hits},
                      {"min_damage", S.MinDamage},
                      {"max_damage", S.MaxDamage},
                      {"total_damage", S.TotalDamage},
                      {"last_kind", S.LastKind}});
  }
  return {{"name", Text(E.Name)},
          {"evades", E.Evades},
          {"blocks", E.Blocks},
          {"parries", E.Parries},
          {"misses", E.Misses},
          {"hits",
           {{"head", BodyHits(E.HitsHead)},
            {"arm", BodyHits(E.HitsArm)},
            {"torso", BodyHits(E.HitsTorso)},
            {"hand", BodyHits(E.HitsHand)},
            {"leg", BodyHits(E.HitsLeg)},
            {"foot", BodyHits(E.HitsFoot)}}},
          {"in_interval_avg", E.InIntervalAvg},
          {"in_interval_count", E.InIntervalCount},
          {"kills", E.Kills},
          {"last_experience", E.LastExperience},
          {"current_style", NameOrNull(E.Styles.Current)},
          {"previous_style", NameOrNull(E.Styles.Previous)},
          {"styles", std::move(Styles)}};
}

Json CraftArray(const int32_t (&Counts)[7]) {
  Json A = Json::array();
  for (const int32_t C : Counts)
    A.push_back(C);
  return A;
}

std::string Fmt(const char* Format, const std::string& A, const std::string& B) {
  char Buf[512];
  std::snprintf(Buf, sizeof Buf, Format, A.c_str(), B.c_str());
  return Buf;
}

} // namespace

std::string StatsJson(const TDAOCChatParser& P, const TParseRun& Run) {
  Json Doc;
  Doc["lines"] = Run.Lines;
  Doc["bytes"] = Run.Bytes;
  Doc["log_open"] = P.LogOpen;
  Doc["log_date_time"] = FormatIsoDateTime(P.LogDateTime());
  Doc["zone"] = Text(P.Zone);
  Doc["zone_known"] = P.ZoneKnown;
  Doc["loc_east"] = P.LocEast;
  Doc["loc_south"] = P.LocSouth;
  Doc["target"] = Text(P.Target);
  Doc["task_npc"] = Text(P.TaskNPC);
  Doc["task_item"] = Text(P.TaskItem);
  Doc["said_text"] = Text(P.SaidText);
  Doc["experience"] = P.Experience;
  Doc["realm_points"] = P.RealmPoints;
  Doc["bounty_points"] = P.BountyPoints;
  Doc["craft_counts"] = CraftArray(P.CraftQualityCounts);
  Doc["craft_total"] = P.CraftTotal;
  Doc["craft_since"] = CraftArray(P.CraftSince);
  Doc["out_interval_avg"] = P.Enemies.OutIntervalAvg;
  Doc["out_interval_count"] = P.Enemies.OutIntervalCount;
  Doc["current_enemy"] = P.Enemies.Current ? Text(P.Enemies.Current->Name) : Json(nullptr);
  Json Enemies = Json::array();
  for (int I = 0; I < P.Enemies.Count(); ++I)
    Enemies.push_back(EnemyJson(*P.Enemies.Items(I)));
  Doc["enemies"] = std::move(Enemies);
  Json Drops = Json::array();
  for (int I = 0; I < P.Drops.Count(); ++I) {
    const TDropItem& D = *P.Drops.Items(I);
    Drops.push_back({{"name", Text(D.Name)},
                     {"source", Text(D.Source)},
                     {"magic", D.IsMagic},
                     {"value", D.Value}});
  }
  Doc["drops"] = std::move(Drops);
  Doc["last_drop"] = P.Drops.Last ? Text(P.Drops.Last->Name) : Json(nullptr);
  Json Events = Json::object();
  for (const auto& [Name, Count] : Run.Events)
    Events[Name] = Count;
  Doc["events"] = std::move(Events);
  return Doc.dump(2) + "\n";
}

void WriteTextReport(std::ostream& Out, const TDAOCChatParser& P, const TParseRun& Run) {
  const auto T = [](std::string_view S) { return Latin1ToUtf8(S); };
  Out << "Lines parsed:    " << FormatThousands64(Run.Lines) << " (" << FormatThousands64(Run.Bytes)
      << " bytes)\n";
  Out << "Log clock:       " << FormatIsoDateTime(P.LogDateTime())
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
      const TBodyHits& H = *E.Location(B.Location);
      Out << "  " << B.Caption << " " << H.Count << " ("
          << FormatPercent(E.LocationPercent(B.Location)) << ") " << H.Damage << " avg "
          << E.LocationAvgDamage(B.Location);
    }
    Out << "\n";
    for (int J = 0; J < E.Styles.Count(); ++J) {
      const TOutgoingDamage& S = *E.Styles.Items(J);
      char Dps[32];
      std::snprintf(Dps, sizeof Dps, "%.1f", S.DamagePerSecond());
      Out << "    Style " << (S.Name.empty() ? std::string("(plain attacks)") : T(S.Name))
          << ": attempts " << S.Attempts << ", hits " << S.Hits << " ("
          << FormatPercent(S.HitPercent()) << "), min " << S.MinDamage << ", max " << S.MaxDamage
          << ", average " << S.AvgDamage() << ", DPS " << Dps << "\n";
    }
  }

  Out << "\nCrafting: " << FormatThousands(P.CraftTotal) << " made";
  for (int Q = 94; Q <= 100; ++Q)
    Out << "  " << Q << ": " << P.CraftQualityCount(Q);
  Out << "\nCurrent task: "
      << (P.TaskItem.empty() && P.TaskNPC.empty() ? std::string("none")
                                                  : T(P.TaskItem) + " for " + T(P.TaskNPC))
      << "\n";

  Out << "\nDrops (" << P.Drops.Count() << "):\n";
  for (int I = 0; I < P.Drops.Count(); ++I) {
    const TDropItem& D = *P.Drops.Items(I);
    Out << "  " << Fmt("%-25s %-25s", T(D.Name), T(D.Source)) << " " << YesNo(D.IsMagic) << " "
        << D.Value << "\n";
  }
}

} // namespace kelvo
