/*
 * Connects the chat log parser to the pages and to the automation. Lines come in through
 * ParseEntireFile, which reads a log from start to end, or through CheckTimerTick, which reads
 * what was appended since the last tick; the parser then raises events that end in the handlers
 * below. ParsingEntireFile is shared by reference with the key sender and the helpers and holds
 * back live actions. CatchingUp marks stale lines within a tick and sets that same flag for their
 * stretch. FBusy keeps a tick from starting inside a step that is still running.
 */
#include "automation/MainHandlers.h"

#include "automation/CatchUp.h"

#include "common/DateTime.h"
#include "common/IniFile.h"
#include "common/KelvoError.h"
#include "common/NumberFormat.h"

#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>

namespace kelvo {

namespace {
// In a whole-file parse, the least time between two refreshes of the pages and the position label.
constexpr uint32_t FilePosRefreshMs = 500;
// The window is painted at least this often while a long read runs (the
// clock is looked at every ClockEveryLines lines of a whole-file parse).
constexpr uint32_t KeepResponsiveMs = 100;
// Counts reads: the clock is asked at read 0, 16, 32 and so on.
constexpr uint32_t ClockEveryLines = 16;
// A tick that reads more lines than this keeps the window painted.
constexpr int64_t LongTickLines = 200;
// How much of the log's end is looked at for its newest line.
constexpr int32_t TailBytes = 16 * 1024;

// Holds the page refreshes while a tick parses, and shows them when it ends,
// also when it ends with an error (which then is the one to report).
class THeldRefreshes final {
public:
  THeldRefreshes(TMainView& View, bool& Held) : FView(View), FHeld(Held) { FHeld = true; }
  // May throw, unlike an ordinary destructor. If the count of uncaught exceptions is the one seen
  // at construction, the scope ended normally and an error of the flush may go out. If it is
  // higher, say 1 after 0, the scope is being left by an exception, and a second one leaving here
  // would end the program, so it is swallowed.
  ~THeldRefreshes() noexcept(false) {
    FHeld = false;
    if (std::uncaught_exceptions() == FUnwinding) {
      FView.FlushRefreshes();
      return;
    }
    try {
      FView.FlushRefreshes();
    } catch (...) {
    }
  }
  THeldRefreshes(const THeldRefreshes&) = delete;
  THeldRefreshes& operator=(const THeldRefreshes&) = delete;

private:
  TMainView& FView;
  bool& FHeld;
  // Compared with the later count rather than with zero, so the class also works when it is
  // created while another exception is being handled by a destructor.
  const int FUnwinding = std::uncaught_exceptions();
};

// Marks the engine busy for a scope; nests.
class TBusy final {
public:
  explicit TBusy(bool& Busy) : FBusy(Busy), FWas(Busy) { FBusy = true; }
  // Puts back the earlier value instead of false: a handler that runs within a tick must not mark
  // the engine idle when it returns while the tick goes on.
  ~TBusy() { FBusy = FWas; }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

private:
  bool& FBusy;
  const bool FWas;
};

} // namespace

// Members are built in the order the class declares them, whatever the order written here. The
// declarations must therefore keep the parser, the style profile and the key sender ahead of the
// helpers that receive them.
TMainHandlers::TMainHandlers(const TPlatform& APlatform, const TViews& AViews,
                             std::unique_ptr<TDAOCFileChatParser> AParser)
    : Platform(APlatform), Views(AViews),
      Parser(AParser ? std::move(AParser) : std::make_unique<TDAOCFileChatParser>(Platform.Clock)),
      StyleProfile(std::make_unique<TStyleControlInfo>()),
      KeySender(Platform, Views.Main, ParsingEntireFile),
      HuntAssist(Platform, KeySender, Views.Main, *StyleProfile, *Parser, ParsingEntireFile),
      Tradeskill(KeySender, Platform.Sound, Views.Main, ParsingEntireFile),
      ChatCommands(KeySender, HuntAssist, *StyleProfile, Tradeskill, *Parser),
      Relaunch(Platform, KeySender, HuntAssist, Views.Main, ParsingEntireFile) {
  ChatCommands.SelectStyleProfile = [this](const std::string& Name) { SelectStyleProfile(Name); };
  WireParserEvents();
}

// The handler is a template argument, so that the slot calls it directly:
// the slots are called for nearly every line a parse reads.
template <auto Handler> auto TMainHandlers::Slot() {
  // Each event marks the engine busy while its handler runs, so a tick that falls due during a
  // pause inside the handler returns without reading lines.
  return [this](TDAOCChatParser& Sender, auto... Value) {
    const TBusy Busy(FBusy);
    (this->*Handler)(Sender, Value...);
  };
}

// Handlers get their events only through this table. Bounty and realm points share one handler,
// since both just refresh the experience figures. The two warning callbacks only log and do not go
// through Slot.
void TMainHandlers::WireParserEvents() {
  TDAOCFileChatParser& P = *Parser;
  P.OnZoneEnter = Slot<&TMainHandlers::ParserZoneEnter>();
  P.OnZoneLeave = Slot<&TMainHandlers::ParserZoneLeave>();
  P.OnLocation = Slot<&TMainHandlers::ParserLocation>();
  P.OnTarget = Slot<&TMainHandlers::ParserTarget>();
  P.OnIncomingStats = Slot<&TMainHandlers::ParserIncomingStats>();
  P.OnTradeskillTask = Slot<&TMainHandlers::ParserTradeskillTask>();
  P.OnExperience = Slot<&TMainHandlers::ParserExperience>();
  P.OnLogClosed = Slot<&TMainHandlers::ParserLogClosed>();
  P.OnLogOpened = Slot<&TMainHandlers::ParserLogOpened>();
  P.OnEscapeToExit = Slot<&TMainHandlers::ParserEscapeToExit>();
  P.OnCraftMade = Slot<&TMainHandlers::ParserCraftMade>();
  P.OnCraftFailed = Slot<&TMainHandlers::ParserCraftFailed>();
  P.OnTrainerNeeded = Slot<&TMainHandlers::ParserTrainerNeeded>();
  P.OnSay = Slot<&TMainHandlers::ParserSay>();
  P.OnDeath = Slot<&TMainHandlers::ParserDeath>();
  P.OnParry = Slot<&TMainHandlers::ParserParry>();
  P.OnBlock = Slot<&TMainHandlers::ParserBlock>();
  P.OnIncomingAttack = Slot<&TMainHandlers::ParserIncomingAttack>();
  P.OnOutgoingAttack = Slot<&TMainHandlers::ParserOutgoingAttack>();
  P.OnBountyPoints = Slot<&TMainHandlers::ParserPointsGained>();
  P.OnRealmPoints = Slot<&TMainHandlers::ParserPointsGained>();
  P.OnDrop = Slot<&TMainHandlers::ParserDrop>();
  P.OnStandUp = Slot<&TMainHandlers::ParserStandUp>();
  P.OnPickUp = Slot<&TMainHandlers::ParserPickUp>();
  P.OnStyleFailed = Slot<&TMainHandlers::ParserStyleFailed>();
  P.OnStylePerformed = Slot<&TMainHandlers::ParserStylePerformed>();
  P.OnStylePrepared = Slot<&TMainHandlers::ParserStylePrepared>();
  P.OnTargetNotInView = Slot<&TMainHandlers::ParserTargetNotInView>();
  P.OnNotInCombatMode = Slot<&TMainHandlers::ParserNotInCombatMode>();
  P.OnCombatTarget = Slot<&TMainHandlers::ParserCombatTarget>();
  P.OnTooFatigued = Slot<&TMainHandlers::ParserTooFatigued>();
  P.OnWield = Slot<&TMainHandlers::ParserWield>();
  P.OnEnemyMiss = Slot<&TMainHandlers::ParserEnemyMiss>();
  P.OnEnemyHit = Slot<&TMainHandlers::ParserEnemyHit>();
  P.OnMustPerform = Slot<&TMainHandlers::ParserMustPerform>();
  P.OnHealed = Slot<&TMainHandlers::ParserHealed>();
  P.ZoneMaps.OnWarning = [this](const std::string& Text) { Log(Text); };
  P.Drops.OnWarning = [this](const std::string& Text) { Log(Text); };
}

void TMainHandlers::LoadSettings(const TIniFile& Ini) {
  // A priority the system refuses (raising it needs privileges) stays as it was.
  SetThreadPriority(Ini.ReadInteger("System", "TailThreadPriority", 0));
  Tradeskill.TradeskillProgression = Ini.ReadString("HuntAssist", "TradeskillProgression", "");
  Tradeskill.TradeskillTargetQuality = Ini.ReadInteger("HuntAssist", "TradeskillTargetQuality", 0);
  Tradeskill.TradeskillTargetSound = Ini.ReadString("HuntAssist", "TradeskillTargetSound", "");
  Tradeskill.TradeSkillProgressionIdx = 1;
  HuntAssist.StyleTimingFudge = Ini.ReadInteger("HuntAssist", "StyleTimingFudge", 1000);
  HuntAssist.MinStyleTimingFudge = Ini.ReadInteger("HuntAssist", "MinStyleTimingFudge", 1000);
  // Negative values become 0, and 0 turns the search for stale lines off: ReadAppendedLines then
  // treats every line as live.
  StaleSeconds = std::max<int32_t>(0, Ini.ReadInteger("HuntAssist", "StaleSeconds", 5));
  Relaunch.LoadSettings(Ini, std::getenv("WINEPREFIX"));
  const std::string Profile = Ini.ReadString("HuntAssist", "Profile", "Default");
  // Loaded into the existing object, because HuntAssist and ChatCommands were given that object at
  // construction. Replacing it would leave them with the old one.
  StyleProfile->LoadProfile(Ini, Profile);
  if (!StyleProfile->ProfileName.empty())
    Log(StyleProfile->Describe());
  ShowHuntStatus();
}

void TMainHandlers::SaveSettings(TIniFile& Ini) {
  // Without a hunt in the profile the timing values are not written, so those already in the
  // settings remain. The same goes for an empty progression below.
  if (!StyleProfile->Hunt.empty()) {
    Ini.WriteInteger("HuntAssist", "StyleTimingFudge", HuntAssist.StyleTimingFudge);
    Ini.WriteInteger("HuntAssist", "MinStyleTimingFudge", HuntAssist.MinStyleTimingFudge);
  }
  if (!Tradeskill.TradeskillProgression.empty())
    Ini.WriteString("HuntAssist", "TradeSkillProgression", Tradeskill.TradeskillProgression);
}

void TMainHandlers::SelectStyleProfile(const std::string& Name) {
  {
    // The settings are read afresh at each change, and the inner block lets go of them before any
    // key is typed.
    const TIniFile Ini(SettingsFile);
    StyleProfile->LoadProfile(Ini, Name);
  }
  // LiteralText keeps characters of the profile name from being read as key codes.
  KeySender.DoSendKeys("'StyleProfile set to [[" +
                       KeySender.LiteralText(StyleProfile->ProfileName) + "]");
  if (!StyleProfile->ProfileName.empty())
    Log(StyleProfile->Describe());
}

// Events bring their page to the front through here; a whole-file or catch-up read, or a page
// lock, leaves the current page alone.
void TMainHandlers::ShowPage(int PageIndex) {
  if (ParsingEntireFile || Views.Main.PageLocked())
    return;
  Views.Main.SelectPage(PageIndex);
}

// ---- Parsing modes ----

void TMainHandlers::ParseEntireFile(const std::string& FileName) {
  const TBusy Busy(FBusy);
  // Set before the log is opened, and every way out below has to clear it: while it is set,
  // DoSendKeys and the page changes do nothing.
  ParsingEntireFile = true;
  FCancelParse = false;
  HuntAssist.AttackState = 0;
  TParseProgress Progress;
  try {
    // An error in opening or resetting is passed on without a line number, as it lies outside the
    // inner try block.
    Parser->OpenLog(FileName);
    Parser->Reset();
    // The parser's reset keeps these; a whole-file parse shows the figures
    // of the file alone, the second time as the first.
    Parser->RealmPoints = 0;
    Parser->BountyPoints = 0;
    std::fill(std::begin(Parser->CraftSince), std::end(Parser->CraftSince), 0);
    Views.Combat.ResetExperienceGraph();
    const uint32_t Start = Platform.Clock.GetTickCount();
    // LastShown starts at 0, so the position label normally appears at the first look at the
    // clock, while the first repaint waits until KeepResponsiveMs have passed.
    uint32_t LastShown = 0, LastAlive = Start;
    Progress.Running = true;
    Progress.Size = Parser->LogSize();
    Views.File.ShowParseProgress(Progress);
    const auto Measure = [&](uint32_t Now) {
      Progress.Done = Parser->LogPosition();
      // The log may grow during the parse; taking the larger value keeps the progress from passing
      // 100 percent.
      Progress.Size = std::max(Progress.Done, Parser->LogSize());
      const uint32_t Elapsed = Now - Start;
      // 3000000 bytes in 1500 ms give 2000000 bytes per second. Before the first millisecond has
      // passed the rate is 0, which avoids a division by zero.
      Progress.BytesPerSecond = Elapsed > 0 ? Progress.Done * 1000.0 / Elapsed : 0;
    };
    try {
      for (uint32_t Read = 0; !Parser->AtEnd(); ++Read) {
        Parser->ParseNextLine();
        // Asking the clock costs as much as parsing a short line: it is
        // asked after the first line and then every ClockEveryLines.
        if (Read % ClockEveryLines != 0)
          continue;
        const uint32_t Now = Platform.Clock.GetTickCount();
        // Unsigned subtraction stays right when the millisecond counter wraps: 10 minus 4294967290
        // gives 16.
        if (Now - LastShown > FilePosRefreshMs) {
          Views.Main.FlushRefreshes();
          Views.File.SetFileLabel(TFileLabel::FilePos, FormatThousands64(Parser->LogPosition()),
                                  true);
          LastShown = Now;
        }
        if (Now - LastAlive >= KeepResponsiveMs) {
          Measure(Now);
          Views.File.ShowParseProgress(Progress);
          Views.Main.KeepResponsive();
          LastAlive = Now;
        }
        // Looked at together with the clock, so a cancel can take up to 16 more lines. It leaves
        // the loop like the end of the file does, and the figures so far stay on show.
        if (FCancelParse) {
          Log("Parse cancelled at line " + std::to_string(Parser->LineNumber()) + " of " +
              FileName);
          break;
        }
      }
    } catch (const std::exception& E) {
      ThrowWithLine(E);
    }
    Measure(Platform.Clock.GetTickCount());
    Views.Main.FlushRefreshes();
    Views.File.SetFileLabel(TFileLabel::FilePos, FormatThousands64(Parser->LogPosition()), false);
    LogLineEndWarning();
    Log("Total time: " + std::to_string(Platform.Clock.GetTickCount() - Start));
  } catch (...) {
    // The flag is cleared and the progress marked as ended before the error goes on, or the
    // program would stay in parsing mode after a failed parse. The flush shows the refreshes held
    // until then.
    ParsingEntireFile = false;
    Progress.Running = false;
    Views.File.ShowParseProgress(Progress);
    Views.Main.FlushRefreshes();
    throw;
  }
  ParsingEntireFile = false;
  Progress.Running = false;
  Views.File.ShowParseProgress(Progress);
  ShowHuntStatus();
  Views.Main.FlushRefreshes(); // the time line itself
}

// Must be called from within a catch block, because the bare throw passes on the exception being
// handled. Once a line has been read, the error becomes a KelvoError that starts with the place in
// the log.
void TMainHandlers::ThrowWithLine(const std::exception& E) {
  if (Parser->LineNumber() > 0)
    throw KelvoError(Parser->LinePlace() + ": " + E.what());
  throw;
}

// Taking the warning and logging it are one step here; with nothing to report, no line is written.
void TMainHandlers::LogLineEndWarning() {
  if (const std::string Text = Parser->TakeLineEndWarning(); !Text.empty())
    Log(Text);
}

void TMainHandlers::FollowLog(const std::string& FileName) {
  // With no name and no file there is nothing to follow; say so rather than
  // fail on the seek.
  if (FileName.empty() && Parser->LogFileName.empty())
    throw KelvoError("Filename is blank");
  // An empty name gets this far only when the parser already has a file name from before.
  Parser->OpenLog(FileName);
  Views.File.SetFileLabel(TFileLabel::PollFileName, Parser->LogFileName, false);
  // What the log already holds is skipped: the ticks read only what is written from now on.
  Parser->SeekToEnd();
}

// Lets a caller run a step of its own under the same guard as a tick; timer ticks that fall due
// meanwhile return at once.
void TMainHandlers::RunBusy(const std::function<void()>& Step) {
  const TBusy Busy(FBusy);
  Step();
}

void TMainHandlers::StopFollowing() {
  Parser->CloseLog();
  for (TFileLabel L : {TFileLabel::PollFileName, TFileLabel::FullFileName, TFileLabel::FilePos,
                       TFileLabel::FileSize})
    Views.File.SetFileLabel(L, "", false);
}

int TMainHandlers::CheckTimerTick() {
  // A tick that falls due while the engine pauses inside a step: the lines
  // wait for the next tick rather than being read in the middle of the step.
  if (FBusy)
    return NextTickInterval();
  const TBusy Busy(FBusy);
  // The pages show the tick's lines once, at its end (also when it fails).
  const THeldRefreshes Hold(Views.Main, ParsingAppendedLines);
  // The log comes before the timer step, so that the hunt assist acts on the newest lines and not
  // on the state of the last tick.
  CatchUpWithLog();
  Views.File.SetFileLabel(TFileLabel::FileSize, FormatThousands64(Parser->LogSize()), false);
  HuntAssist.TimerStep();
  if (Relaunch.Due())
    Relaunch.RelaunchGame(Parser->LogFileName, [this] { CatchUpWithLog(); });
  // Taken after the steps above, which may have changed what the next interval depends on.
  const int Interval = NextTickInterval();
  ShowHuntStatus();
  return Interval;
}

void TMainHandlers::CatchUpWithLog() {
  try {
    // The file is checked before anything is read, so a truncated or replaced log is noticed ahead
    // of its new lines.
    switch (Parser->CheckLogFile()) {
    case TDAOCFileChatParser::TLogChange::Truncated:
      Log("Chat log truncated, reading from its start");
      break;
    case TDAOCFileChatParser::TLogChange::Replaced:
      Log("Chat log replaced, reading from its start");
      break;
    case TDAOCFileChatParser::TLogChange::None:
      break;
    }
    ReadAppendedLines();
  } catch (const std::exception& E) {
    ThrowWithLine(E);
  }
  // Reached only when reading succeeded; after an error the warning is not taken here.
  LogLineEndWarning();
}

void TMainHandlers::ReadAppendedLines() {
  // The newest line there is now decides which of the lines read are history.
  std::optional<int32_t> Newest;
  if (StaleSeconds > 0 && !Parser->AtEnd()) {
    const std::string Tail = Parser->LogTail(TailBytes);
    // The second argument is true when the tail is as long as the log, which means that it starts
    // at the log's own beginning and not in the middle of a line.
    Newest = NewestStampSeconds(Tail, static_cast<int64_t>(Tail.size()) >= Parser->LogSize());
  }
  // Stale lines end at the first line that is not; from there on the tick
  // reads as ever. An error ends the stretch too, without its summary.
  struct TStretch {
    TMainHandlers& H;
    // Does its work only when an exception leaves the loop during catch-up, since EndCatchUp has
    // cleared CatchingUp otherwise. Without it ParsingEntireFile would stay set and later keys
    // would be held back.
    ~TStretch() {
      if (H.CatchingUp) {
        H.CatchingUp = false;
        H.ParsingEntireFile = false;
      }
    }
  } const Stretch{*this};
  // False from the start when no newest stamp was found; all lines are then read as live.
  bool Deciding = Newest.has_value();
  int64_t Lines = 0;
  uint32_t LastAlive = Platform.Clock.GetTickCount();
  while (!Parser->AtEnd()) {
    const std::string_view Text = Parser->ReadNextLine();
    // A line without a stamp changes nothing and shares the fate of the lines before it. For a
    // stale line, an unstamped one and a fresh one, catch-up starts at the first, covers the
    // second and ends before the third is parsed.
    if (Deciding)
      if (const std::optional<int32_t> Stamp = StampSeconds(Text)) {
        if (StampIsStale(*Stamp, *Newest, StaleSeconds)) {
          if (!CatchingUp)
            BeginCatchUp();
        } else {
          // Final for this call: after the first fresh line, stamps are no longer compared, so a
          // later odd stamp cannot switch the automation off again.
          Deciding = false;
          if (CatchingUp)
            EndCatchUp();
        }
      }
    // Asked before parsing. A last line that is still being written has no end yet and is left out
    // of both counts.
    const bool Whole = Parser->LineEnded();
    if (CatchingUp && Whole)
      ++FStaleLines;
    Parser->ParseReadLine(Text);
    // The clock is first asked at the 201st whole line, so a usual short tick does not pay for it.
    if (Whole && ++Lines > LongTickLines) {
      const uint32_t Now = Platform.Clock.GetTickCount();
      if (Now - LastAlive >= KeepResponsiveMs) {
        Views.Main.KeepResponsive();
        LastAlive = Now;
      }
    }
  }
  // Every line up to the end of the log was stale, so no fresh line has ended the stretch.
  if (CatchingUp)
    EndCatchUp();
}

void TMainHandlers::BeginCatchUp() {
  CatchingUp = true;
  // Borrowed from the whole-file parse: with this flag set, the key sender and the page handlers
  // hold back for stale lines as they do there.
  ParsingEntireFile = true;
  FStaleLines = 0;
  FStaleLocation = false;
  FStaleLinkDeath = false;
}

void TMainHandlers::EndCatchUp() {
  // Both flags must be down before the steps below, which act on the live state again.
  CatchingUp = false;
  ParsingEntireFile = false;
  Log("Caught up with " + std::to_string(FStaleLines) +
      " lines written while Kelvo was behind; the automation ignored them");
  // Only the last position counts. The map is loaded once here instead of at every stale location
  // line.
  if (FStaleLocation) {
    Views.Map.LoadZoneMaps(Parser->ZoneKey());
    Views.Map.ShowMapPosition(Parser->LocEast, Parser->LocSouth);
  }
  // The connection was lost and no new session began since: the game is
  // still down, whenever that was.
  if (FStaleLinkDeath)
    Relaunch.ScheduleRestart();
}

void TMainHandlers::ShowHuntStatus() {
  const THuntAssist& A = HuntAssist;
  const uint32_t Now = Platform.Clock.GetTickCount();
  // The rest time applies to state 7 alone. With RestUntilTick at 12000 and the clock at 9500,
  // 2500 ms are left; the comparison keeps the unsigned difference from wrapping once the time is
  // over.
  const uint32_t RestLeft = A.AttackState == 7 && Now < A.RestUntilTick ? A.RestUntilTick - Now : 0;
  Views.Combat.ShowHuntStatus({A.AttackState, A.NextStyle, RestLeft, A.StyleTimingFudge});
}

// ---- Parser events ----

void TMainHandlers::ParserZoneEnter(TDAOCChatParser& Sender) {
  Log("(Region) You have entered " + Sender.Zone);
}

void TMainHandlers::ParserZoneLeave(TDAOCChatParser& Sender) {
  // The parser can leave a zone it never learned the name of, for instance when reading starts in
  // the middle of a session.
  if (Sender.ZoneKnown)
    Log("(Region) You have left " + Sender.Zone);
  else
    Log("(Region) You have left a zone");
}

void TMainHandlers::ParserLocation(TDAOCChatParser& Sender) {
  Log("Location: " + std::to_string(Sender.LocEast) + " East  " + std::to_string(Sender.LocSouth) +
      " South");
  // ParsingEntireFile is set during catch-up as well, so this has to come before the return below;
  // EndCatchUp then shows the position.
  if (CatchingUp)
    FStaleLocation = true;
  if (ParsingEntireFile)
    return;
  Views.Map.LoadZoneMaps(Sender.ZoneKey());
  Views.Map.ShowMapPosition(Sender.LocEast, Sender.LocSouth);
  ShowPage(TMainView::pgMap);
}

// A new session proves that the game is running again. It therefore clears the hunt state, a
// planned restart and a connection loss remembered from stale lines.
void TMainHandlers::ParserLogOpened(TDAOCChatParser& Sender) {
  LogUtf8("Session started: " + FormatSessionTime(Sender.LogDateTime()));
  HuntAssist.ResetHuntState();
  Relaunch.RestartAt = 0;
  FStaleLinkDeath = false;
}

void TMainHandlers::ParserEscapeToExit(TDAOCChatParser&) {
  // Keys for a screen that is long gone are not typed; the relaunch is
  // scheduled when the stale lines end.
  if (CatchingUp) {
    // Remembered at once, because a later stale line can set AttackState back to 0, as the end of
    // a session does. Once true it stays true until a new session opens or the next catch-up
    // begins.
    FStaleLinkDeath = FStaleLinkDeath || HuntAssist.AttackState != 0;
    return;
  }
  Relaunch.ParserEscapeToExit();
}

void TMainHandlers::ParserLogClosed(TDAOCChatParser& Sender) {
  LogUtf8("Session ended: " + FormatSessionTime(Sender.LogDateTime()));
  HuntAssist.SetAttackState(0);
}

void TMainHandlers::ParserTarget(TDAOCChatParser& Sender) {
  // Nothing here runs for old lines, not even the choice of the enemy, so a target seen in a past
  // session starts no pull.
  if (ParsingEntireFile)
    return;
  KeySender.Trace("Target: " + Sender.Target);
  // The enemy is selected before the figures are refreshed, so that they can show the new target.
  Sender.Enemies.SelectEnemy(Sender.Target);
  ParserIncomingStats(Sender);
  if (!Views.Combat.OutStatsLocked())
    Views.Combat.UpdateOutAttackStats();
  Views.Combat.UpdateMobKillCount();
  HuntAssist.PullTarget(Sender.Target);
}

// Serves as an event handler and as a step of ParserTarget. The lock covers the figures only;
// ShowPage applies its own tests.
void TMainHandlers::ParserIncomingStats(TDAOCChatParser&) {
  if (!Views.Combat.InStatsLocked())
    Views.Combat.UpdateInAttackStats();
  ShowPage(TMainView::pgCombat);
}

void TMainHandlers::ParserExperience(TDAOCChatParser& Sender) {
  Views.Combat.UpdateMobKillCount();
  Views.Combat.UpdateExperience();
  // There may be no current enemy, and an enemy without experience would add an empty bar.
  if (const TAttackStats* E = Sender.Enemies.Current; E && E->LastExperience > 0)
    Views.Combat.AddExperienceBar(E->LastExperience);
  HuntAssist.ParserExperience();
}

void TMainHandlers::ParserIncomingAttack(TDAOCChatParser&) {
  KeySender.Trace("In Attack");
  HuntAssist.IncomingAttack();
  Views.Combat.UpdateInAttackDelay();
}

void TMainHandlers::ParserOutgoingAttack(TDAOCChatParser&) {
  KeySender.Trace("Out attack");
  // The delay display is refreshed between the two halves of the hunt assist's work, so it sees
  // the state after the start and before the end. The order of the three calls matters.
  HuntAssist.OutgoingAttackStart();
  Views.Combat.UpdateOutAttackDelay();
  HuntAssist.OutgoingAttackEnd();
  if (!Views.Combat.OutStatsLocked())
    Views.Combat.UpdateOutAttackStats();
}

void TMainHandlers::ParserPointsGained(TDAOCChatParser&) {
  Views.Combat.UpdateExperience();
}

void TMainHandlers::ParserTradeskillTask(TDAOCChatParser&) {
  Views.Task.ShowTradeskillTask();
  ShowPage(TMainView::pgTasking);
}

// The figures and the page are brought up to date before Tradeskill reacts to the quality, as that
// reaction can send keys.
void TMainHandlers::ParserCraftMade(TDAOCChatParser&, int32_t Quality) {
  Views.Task.ShowCraftOdds();
  Views.Task.UpdateQualityGraph();
  ShowPage(TMainView::pgTasking);
  Tradeskill.CraftMade(Quality);
}

void TMainHandlers::ParserCraftFailed(TDAOCChatParser&) {
  Tradeskill.ParserCraftFailed();
}

void TMainHandlers::ParserTrainerNeeded(TDAOCChatParser&) {
  Tradeskill.ParserTrainerNeeded();
}

// What the player says doubles as a command line; ChatCommands decides whether the text is a
// command.
void TMainHandlers::ParserSay(TDAOCChatParser& Sender) {
  ChatCommands.DoChatCommand(Sender.SaidText);
}

// ---- The hunt assist ----

void TMainHandlers::ParserTargetNotInView(TDAOCChatParser&) {
  HuntAssist.ParserTargetNotInView();
}

void TMainHandlers::ParserCombatTarget(TDAOCChatParser&) {
  HuntAssist.ParserCombatTarget();
}

void TMainHandlers::ParserStandUp(TDAOCChatParser&) {
  HuntAssist.ParserStandUp();
}

// The one handler of this group with a value: the amount healed is passed on unchanged.
void TMainHandlers::ParserHealed(TDAOCChatParser&, int32_t Amount) {
  HuntAssist.ParserHealed(Amount);
}

void TMainHandlers::ParserDeath(TDAOCChatParser&) {
  HuntAssist.ParserDeath();
}

void TMainHandlers::ParserDrop(TDAOCChatParser&) {
  HuntAssist.ParserDrop();
}

void TMainHandlers::ParserPickUp(TDAOCChatParser&) {
  HuntAssist.ParserPickUp();
}

void TMainHandlers::ParserBlock(TDAOCChatParser&) {
  HuntAssist.ParserBlock();
}

void TMainHandlers::ParserParry(TDAOCChatParser&) {
  HuntAssist.ParserParry();
}

void TMainHandlers::ParserEnemyHit(TDAOCChatParser&) {
  HuntAssist.ParserEnemyHit();
}

void TMainHandlers::ParserEnemyMiss(TDAOCChatParser&) {
  HuntAssist.ParserEnemyMiss();
}

void TMainHandlers::ParserStylePerformed(TDAOCChatParser&) {
  HuntAssist.ParserStylePerformed();
}

void TMainHandlers::ParserStyleFailed(TDAOCChatParser&) {
  HuntAssist.ParserStyleFailed();
}

void TMainHandlers::ParserNotInCombatMode(TDAOCChatParser&) {
  HuntAssist.ParserNotInCombatMode();
}

void TMainHandlers::ParserStylePrepared(TDAOCChatParser&) {
  HuntAssist.ParserStylePrepared();
}

void TMainHandlers::ParserMustPerform(TDAOCChatParser&) {
  HuntAssist.ParserMustPerform();
}

void TMainHandlers::ParserTooFatigued(TDAOCChatParser&) {
  HuntAssist.ParserTooFatigued();
}

} // namespace kelvo
