// kelvo-stats: parses a chat log the way the window's parse-all does and
// prints what the pages would show, as text or JSON, or every event raised.
#include "StatsReport.h"

#include "automation/GameLogs.h"
#include "automation/Settings.h"
#include "common/IniFile.h"
#include "common/KelvoError.h"
#include "common/Text.h"
#include "platform/WineSettings.h"
#include "platform/linux/LinuxClock.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kelvo;

namespace {

constexpr const char* Usage = "usage: kelvo-stats [--json | --trace] FILE\n"
                              "       kelvo-stats --find-logs\n"
                              "       kelvo-stats --help | --version\n";

constexpr const char* Help =
    "Parse a Dark Age of Camelot chat log from its first line to its last and\n"
    "report the statistics Kelvo shows: combat per enemy and per style,\n"
    "experience, realm and bounty points, crafting, the current task, drops\n"
    "and the zone. Items.ini and maps/maps.ini are read from (and item values\n"
    "written to) the working directory.\n"
    "\n"
    "  --json     one JSON document after the whole file is parsed\n"
    "  --trace    every event raised, one line each: LINE<TAB>EVENT[<TAB>VALUE]\n"
    "  --find-logs  list the game's chat logs in the Wine prefixes of Wine,\n"
    "             Steam, Lutris, Bottles and Heroic (and [Wine] Prefix of the\n"
    "             window's settings file) as a JSON array, newest first:\n"
    "             path, launcher, prefix, bytes, modified (local time)\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// Report is also the state before any mode option, which main uses to refuse a second one.
enum class TMode { Report, Json, Trace };

// The parser's 41 event slots in declaration order.
constexpr const char* SlotNames[] = {
    "OnZoneEnter",      "OnZoneLeave",      "OnLocation",        "OnTarget",
    "OnIncomingStats",  "OnTradeskillTask", "OnExperience",      "OnLogClosed",
    "OnLogOpened",      "OnCraftMade",      "OnDeath",           "OnSay",
    "OnParry",          "OnBlock",          "OnIncomingAttack",  "OnOutgoingAttack",
    "OnDrop",           "OnStandUp",        "OnPickUp",          "OnStyleFailed",
    "OnStylePerformed", "OnStylePrepared",  "OnTargetNotInView", "OnNotInCombatMode",
    "OnCraftFailed",    "OnEscapeToExit",   "OnCombatTarget",    "OnTooFatigued",
    "OnEnemyDies",      "OnExtraDamage",    "OnBountyPoints",    "OnRealmPoints",
    "OnWield",          "OnEvade",          "OnEnemyMiss",       "OnEnemyHit",
    "OnMustPerform",    "OnHealed",         "OnAllChat",         "OnMasterpiece",
    "OnTrainerNeeded"};
// Derived from the table, so the counters in TEventSink grow with it.
constexpr int SlotCount = sizeof SlotNames / sizeof SlotNames[0];

// A linear search, run once per slot while wiring; the handlers keep the index, so raising an
// event costs no search. A name missing from the table throws at start, before any log is read.
int SlotIndex(const char* Name) {
  for (int I = 0; I < SlotCount; ++I)
    if (std::strcmp(SlotNames[I], Name) == 0)
      return I;
  throw std::logic_error(std::string("unknown event slot ") + Name);
}

// Counts every event, and in trace mode prints each as it is raised.
class TEventSink {
public:
  // Keeps a reference to the parser for its line number, so the parser must outlive the sink.
  TEventSink(TMode Mode, const TDAOCFileChatParser& Parser) : FMode(Mode), FParser(Parser) {}

  // The handlers capture this, so the sink must stay alive and at its address for as long as the
  // parser can raise events.
  void Wire(TDAOCChatParser& P) {
// #Name turns the member's own name into the text looked up, so the two cannot drift apart. This
// form suits events without a value; the three that carry one are wired by hand below.
#define KELVO_WIRE(Name)                                                                           \
  P.Name = [this, I = SlotIndex(#Name)](TDAOCChatParser&) { Hit(I, nullptr); };
    KELVO_CHAT_EVENTS(KELVO_WIRE)
#undef KELVO_WIRE
    P.OnCraftMade = [this, I = SlotIndex("OnCraftMade")](TDAOCChatParser&, int32_t V) {
      const std::string Value = std::to_string(V);
      Hit(I, &Value);
    };
    P.OnHealed = [this, I = SlotIndex("OnHealed")](TDAOCChatParser&, int32_t V) {
      const std::string Value = std::to_string(V);
      Hit(I, &Value);
    };
    P.OnAllChat = [this, I = SlotIndex("OnAllChat")](TDAOCChatParser&, const std::string& Text) {
      // Chat text is Latin-1 in the parser, while the trace is written as UTF-8.
      const std::string Value = Latin1ToUtf8(Text);
      Hit(I, &Value);
    };
  }

  std::vector<std::pair<std::string, int64_t>> Counts() const {
    std::vector<std::pair<std::string, int64_t>> R;
    for (int I = 0; I < SlotCount; ++I)
      if (FCounts[I] > 0)
        R.emplace_back(SlotNames[I], FCounts[I]);
    return R;
  }

private:
  void Hit(int Index, const std::string* Value) {
    // Counted before the mode is looked at, so the JSON report gets its totals though nothing is
    // printed.
    ++FCounts[Index];
    if (FMode != TMode::Trace)
      return;
    std::string Out = std::to_string(FParser.LineNumber()) + "\t" + SlotNames[Index];
    if (Value)
      Out += "\t" + *Value;
    Out += "\n";
    std::fwrite(Out.data(), 1, Out.size(), stdout);
  }

  TMode FMode;
  const TDAOCFileChatParser& FParser;
  int64_t FCounts[SlotCount] = {};
};

// [Wine] Prefix of the window's settings file, which lies where the
// window, beside this program, keeps it.
std::string SettingsWinePrefix() {
  std::error_code Ec;
  // The link names the running program whatever the working directory is. Without it there is no
  // place to look, and the empty result means no prefix.
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Ec);
  if (Ec)
    return "";
  const std::string File = SettingsFileName((Self.parent_path() / "kelvo").string());
  try {
    // A settings file that cannot be read costs only this one hint: the error goes to stderr and
    // the search for logs goes on.
    return TIniFile(File).ReadString("Wine", "Prefix", "");
  } catch (const std::exception& E) {
    std::cerr << "kelvo-stats: " << E.what() << "\n";
    return "";
  }
}

std::string LocalTimeText(std::time_t T) {
  struct tm Tm;
  char Text[32];
  // strftime returns 0 when the text does not fit, and then, as after a failed conversion, the
  // result is empty.
  if (!localtime_r(&T, &Tm) || !std::strftime(Text, sizeof Text, "%Y-%m-%d %H:%M:%S", &Tm))
    return "";
  return Text;
}

int FindLogs() {
  // getenv gives null for an unset variable, from which no std::string may be built, hence the ""
  // below.
  const char* EnvPrefix = std::getenv("WINEPREFIX");
  const std::vector<TFoundLog> Logs = FindGameLogs(
      {UserHome(std::getenv("HOME")), EnvPrefix ? EnvPrefix : "", SettingsWinePrefix()});
  nlohmann::json List = nlohmann::json::array();
  for (const TFoundLog& L : Logs)
    List.push_back({{"path", L.Path},
                    {"launcher", LauncherName(L.Prefix.Launcher)},
                    {"prefix", L.Prefix.Path},
                    {"bytes", L.Bytes},
                    {"modified", LocalTimeText(L.Modified)}});
  // File names are bytes; one that is not UTF-8 is shown with U+FFFD.
  const std::string Out = List.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  // fflush reports a failure in the part still buffered, ferror one from an earlier write, so both
  // are needed for the exit code.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  TMode Mode = TMode::Report;
  std::string FileName;
  bool HaveFile = false;
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    // This option, --find-logs and --version count only when alone; beside another argument they
    // fall through to the usage error.
    if (Arg == "--help" && argc == 2) {
      std::error_code Ec;
      // Shows which file a run from this directory would use; the path is formed without the file
      // having to exist.
      const std::filesystem::path Items = std::filesystem::absolute("Items.ini", Ec);
      std::cout << Usage << "\n"
                << Help << "\nItem value file: " << (Ec ? "Items.ini" : Items.string()) << "\n";
      return 0;
    }
    if (Arg == "--find-logs" && argc == 2)
      return FindLogs();
    if (Arg == "--version" && argc == 2) {
      std::cout << "kelvo-stats " << KELVO_VERSION << "\n";
      return 0;
    }
    // A mode option must come before the file and only once: "--json --trace" and "FILE --json"
    // both end in the usage error.
    if ((Arg == "--json" || Arg == "--trace") && Mode == TMode::Report && !HaveFile) {
      Mode = Arg == "--json" ? TMode::Json : TMode::Trace;
    } else if (!HaveFile && (Arg.empty() || Arg[0] != '-' || Arg == "-")) {
      // An empty argument is accepted as a name so that it gets the "Filename is blank" error and
      // code 1 further down, not the usage text. A lone "-" is taken as a name too.
      FileName = Arg;
      HaveFile = true;
    } else {
      std::cerr << Usage;
      return 2;
    }
  }
  if (!HaveFile) {
    std::cerr << Usage;
    return 2;
  }

  // The order matters: the parser is given the clock and the sink the parser, and destruction runs
  // the other way round.
  TLinuxClock Clock;
  TDAOCFileChatParser Parser(Clock);
  TParseRun Run;
  TEventSink Sink(Mode, Parser);
  // Done before the log is opened, so that an event raised from then on finds its handler.
  Sink.Wire(Parser);
  // Warnings go to stderr and so never mix with the JSON or trace on stdout.
  const auto Warn = [](const std::string& Text) { std::cerr << "kelvo-stats: " << Text << "\n"; };
  Parser.ZoneMaps.OnWarning = Warn;
  Parser.Drops.OnWarning = Warn;

  try {
    if (FileName.empty())
      throw KelvoError("Filename is blank");
    Parser.OpenLog(FileName);
  } catch (const std::exception& E) {
    std::cerr << "kelvo-stats: " << E.what() << "\n";
    return 1;
  }
  try {
    Parser.Reset();
    while (!Parser.AtEnd())
      Parser.ParseNextLine();
    Run.Lines = Parser.LineNumber();
    Run.Bytes = Parser.LogPosition();
  } catch (const std::exception& E) {
    // Pushes out the trace lines written so far, so that on a shared terminal the error appears
    // after them.
    std::fflush(stdout);
    std::cerr << "kelvo-stats: line " << Parser.LineNumber() << ": " << E.what() << "\n";
    return 1;
  }
  if (const std::string Warning = Parser.TakeLineEndWarning(); !Warning.empty())
    std::cerr << "kelvo-stats: " << Warning << "\n";
  Run.Events = Sink.Counts();
  // Trace mode has no branch here, as its lines were written during the parse.
  if (Mode == TMode::Json) {
    WriteStatsJson(stdout, Parser, Run);
  } else if (Mode == TMode::Report) {
    std::fflush(stdout);
    // std::cout is left synchronised with stdio, so this text passes through stdout and the check
    // below covers it as well.
    WriteTextReport(std::cout, Parser, Run);
  }
  // A failed write anywhere (a full disk, a closed pipe) is a failed run.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
