#include "automation/MainHandlers.h"

#include "automation/Settings.h"
#include "automation/sndkey32.h"
#include "common/DateTime.h"
#include "common/IniFile.h"
#include "common/KelvoError.h"
#include "common/NumberFormat.h"

#include "platform/ThreadPriority.h"
#include "platform/UsLayout.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <exception>

namespace kelvo {

namespace {
constexpr uint32_t FilePosRefreshMs = 500;

// Holds the page refreshes while a tick parses, and shows them when it ends,
// also when it ends with an error (which then is the one to report).
class THeldRefreshes final {
public:
  THeldRefreshes(TMainView& View, bool& Held) : FView(View), FHeld(Held) { FHeld = true; }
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
  const int FUnwinding = std::uncaught_exceptions();
};

} // namespace

std::string FormatVersionText(std::string_view Version, uint32_t Flags) {
  int Parts[4] = {0, 0, 0, 0};
  size_t Count = 0;
  const char* P = Version.data();
  const char* const End = P + Version.size();
  while (Count < 4) {
    const auto [Next, Err] = std::from_chars(P, End, Parts[Count]);
    if (Err != std::errc() || Parts[Count] < 0 || Parts[Count] > 0xFFFF)
      return "";
    ++Count;
    P = Next;
    if (P == End)
      break;
    if (*P != '.')
      return "";
    ++P;
  }
  if (Count < 3 || P != End)
    return "";
  std::string Text =
      std::to_string(Parts[0]) + "." + std::to_string(Parts[1]) + "." + std::to_string(Parts[2]);
  static const char* const Names[] = {" [Debug]",         " [PreRelease]",    " [Patched]",
                                      " [Private Build]", " [Info Inferred]", " [Special Build]"};
  for (int Bit = 0; Bit < 6; ++Bit)
    if (Flags & (1u << Bit))
      Text += Names[Bit];
  return Text;
}

std::string FormatSessionTime(double DateTime) {
  const TDateTimeParts P = DecodeDateTime(DateTime);
  std::tm Tm{};
  Tm.tm_year = P.Year - 1900;
  Tm.tm_mon = P.Month - 1;
  Tm.tm_mday = P.Day;
  Tm.tm_hour = P.Hour;
  Tm.tm_min = P.Min;
  Tm.tm_sec = P.Sec;
  char Buf[64];
  const size_t N = std::strftime(Buf, sizeof Buf, "%d %b @ %H:%M", &Tm);
  return std::string(Buf, N);
}

TMainHandlers::TMainHandlers(TMainView& AView, TClock& AClock, TKeyboard& AKeyboard,
                             TWindowSystem& AWindows)
    : View(AView), Clock(AClock), Keyboard(AKeyboard), Windows(AWindows) {
  ResetHuntState();
  StyleProfile = std::make_unique<TStyleControlInfo>();
  Parser = std::make_unique<TDAOCFileChatParser>(Clock);
  WireParserEvents();
}

void TMainHandlers::WireParserEvents() {
  TDAOCFileChatParser& P = *Parser;
  const auto Bind = [this](void (TMainHandlers::*Handler)(TDAOCChatParser&)) {
    return [this, Handler](TDAOCChatParser& Sender) { (this->*Handler)(Sender); };
  };
  P.OnZoneEnter = Bind(&TMainHandlers::ParserZoneEnter);
  P.OnZoneLeave = Bind(&TMainHandlers::ParserZoneLeave);
  P.OnLocation = Bind(&TMainHandlers::ParserLocation);
  P.OnTarget = Bind(&TMainHandlers::ParserTarget);
  P.OnIncomingStats = Bind(&TMainHandlers::ParserIncomingStats);
  P.OnTradeskillTask = Bind(&TMainHandlers::ParserTradeskillTask);
  P.OnExperience = Bind(&TMainHandlers::ParserExperience);
  P.OnLogClosed = Bind(&TMainHandlers::ParserLogClosed);
  P.OnLogOpened = Bind(&TMainHandlers::ParserLogOpened);
  P.OnCraftMade = [this](TDAOCChatParser& Sender, int32_t Quality) {
    ParserCraftMade(Sender, Quality);
  };
  P.OnIncomingAttack = Bind(&TMainHandlers::ParserIncomingAttack);
  P.OnOutgoingAttack = Bind(&TMainHandlers::ParserOutgoingAttack);
  P.OnBountyPoints = Bind(&TMainHandlers::ParserPointsGained);
  P.OnRealmPoints = Bind(&TMainHandlers::ParserPointsGained);
  P.OnWield = Bind(&TMainHandlers::ParserWield);
  P.ZoneMaps.OnWarning = [this](const std::string& Text) { Log(Text); };
}

void TMainHandlers::LoadSettings(const TIniFile& Ini) {
  // A priority the system refuses (raising it needs privileges) stays as it was.
  SetThreadPriority(Ini.ReadInteger("System", "TailThreadPriority", 0));
  TradeskillProgression = Ini.ReadString("HuntAssist", "TradeskillProgression", "");
  TradeskillTargetQuality = Ini.ReadInteger("HuntAssist", "TradeskillTargetQuality", 0);
  TradeskillTargetSound = Ini.ReadString("HuntAssist", "TradeskillTargetSound", "");
  TradeSkillProgressionIdx = 1;
  StyleTimingFudge = Ini.ReadInteger("HuntAssist", "StyleTimingFudge", 1000);
  MinStyleTimingFudge = Ini.ReadInteger("HuntAssist", "MinStyleTimingFudge", 1000);
  const std::string Profile = Ini.ReadString("HuntAssist", "Profile", "Default");
  StyleProfile->LoadProfile(Ini, Profile);
  if (!StyleProfile->ProfileName.empty())
    Log(StyleProfile->Describe());
}

void TMainHandlers::SaveSettings(TIniFile& Ini) {
  if (!StyleProfile->Hunt.empty()) {
    Ini.WriteInteger("HuntAssist", "StyleTimingFudge", StyleTimingFudge);
    Ini.WriteInteger("HuntAssist", "MinStyleTimingFudge", MinStyleTimingFudge);
  }
  if (!TradeskillProgression.empty())
    Ini.WriteString("HuntAssist", "TradeSkillProgression", TradeskillProgression);
}

void TMainHandlers::ResetHuntState() {
  AttackState = 0;
  NextStyle = 0;
  LastDefense = 0;
  TargetRollRange = 10;
  DirectDamageReadyTick = 0;
  CombatDamage = 0;
}

void TMainHandlers::SetAttackState(uint8_t State) {
  Trace("Setting attack state to: " + std::to_string(State));
  AttackState = State;
}

void TMainHandlers::ShowPage(int PageIndex) {
  if (ParsingEntireFile || View.PageLocked())
    return;
  View.SelectPage(PageIndex);
}

// ---- Typing into the game ----

bool TMainHandlers::CanSendKeys() {
  if (Keyboard.Available() && Windows.Available())
    return true;
  if (!FNoDisplayLogged) {
    FNoDisplayLogged = true;
    Log("No X11 display: keys cannot be sent");
  }
  return false;
}

bool TMainHandlers::OwnWindowInFront() {
  return View.IsOwnWindow(Windows.ForegroundWindow());
}

void TMainHandlers::DoSendKeys(const std::string& Keys) {
  if (Keys.empty())
    return;
  Trace("SendKeys: " + Keys);
  if (ParsingEntireFile || !CanSendKeys() || OwnWindowInFront())
    return;
  if (Keys.size() == 1 && Keys[0] >= '0' && Keys[0] <= '9') {
    SendOneKeyNoFocus(Keys[0]);
    return;
  }
  SendKeyString(Keyboard, Clock, Keys, false);
}

void TMainHandlers::DoSyncSendKeys(const std::string& Keys) {
  Trace("SSendKeys: " + Keys);
  if (!CanSendKeys() || OwnWindowInFront())
    return;
  SendKeyString(Keyboard, Clock, Keys, true);
}

void TMainHandlers::SendOneKeyNoFocus(char Ch) {
  if (!CanSendKeys())
    return;
  const TWindowHandle Game = Windows.FindWindowByClass("DAoCMWC");
  if (!Game) {
    Log("SendOneKeyNoFocus: Window not found");
    return;
  }
  const auto Vk = static_cast<uint8_t>(Keyboard.VkKeyScan(Ch) & 0xFF);
  const uint32_t LParam = (Keyboard.MapVirtualKey(Vk) & 0xFF) << 16;
  Windows.SendKeyMessage(Game, WM_KEYDOWN, Vk, LParam);
  Windows.SendKeyMessage(Game, WM_CHAR, static_cast<unsigned char>(Ch), LParam);
  Windows.SendKeyMessage(Game, WM_KEYUP, Vk, LParam | 0x80000000u);
}

void TMainHandlers::ChangeQuickbarPage(int32_t Page, bool LongPause) {
  // Like every other typing, never into the main window itself: the Shift
  // held here would land in it.
  if (!CanSendKeys() || OwnWindowInFront())
    return;
  const auto ShiftScan = static_cast<uint8_t>(Keyboard.MapVirtualKey(VK_SHIFT) & 0xFF);
  Keyboard.KeybdEvent(VK_SHIFT, ShiftScan, 0);
  // Shift must come up again even when the page text fails to type.
  try {
    SendKeyString(Keyboard, Clock, std::to_string(Page), true);
    Trace("Changing quickbar to page " + std::to_string(Page));
    Clock.Sleep(LongPause ? 500 : 100);
  } catch (...) {
    Keyboard.KeybdEvent(VK_SHIFT, ShiftScan, KEYEVENTF_KEYUP);
    throw;
  }
  Keyboard.KeybdEvent(VK_SHIFT, ShiftScan, KEYEVENTF_KEYUP);
}

// ---- Parsing modes ----

void TMainHandlers::ParseEntireFile(const std::string& FileName) {
  ParsingEntireFile = true;
  AttackState = 0;
  try {
    Parser->OpenLog(FileName);
    Parser->Reset();
    // The parser's reset keeps these; a whole-file parse shows the figures
    // of the file alone, the second time as the first.
    Parser->RealmPoints = 0;
    Parser->BountyPoints = 0;
    std::fill(std::begin(Parser->CraftSince), std::end(Parser->CraftSince), 0);
    View.ResetExperienceGraph();
    const uint32_t Start = Clock.GetTickCount();
    uint32_t LastShown = 0;
    try {
      while (!Parser->AtEnd()) {
        Parser->ParseNextLine();
        const uint32_t Now = Clock.GetTickCount();
        if (Now - LastShown > FilePosRefreshMs) {
          View.FlushRefreshes();
          View.SetFileLabel(TFileLabel::FilePos, FormatThousands64(Parser->LogPosition()), true);
          LastShown = Now;
        }
      }
    } catch (const std::exception& E) {
      ThrowWithLine(E);
    }
    View.FlushRefreshes();
    View.SetFileLabel(TFileLabel::FilePos, FormatThousands64(Parser->LogPosition()), false);
    LogLineEndWarning();
    Log("Total time: " + std::to_string(Clock.GetTickCount() - Start));
  } catch (...) {
    ParsingEntireFile = false;
    View.FlushRefreshes();
    throw;
  }
  ParsingEntireFile = false;
  View.FlushRefreshes(); // the time line itself
}

void TMainHandlers::ThrowWithLine(const std::exception& E) {
  if (Parser->LineNumber() > 0)
    throw KelvoError(Parser->LinePlace() + ": " + E.what());
  throw;
}

void TMainHandlers::LogLineEndWarning() {
  if (const std::string Text = Parser->TakeLineEndWarning(); !Text.empty())
    Log(Text);
}

void TMainHandlers::FollowLog(const std::string& FileName) {
  // With no name and no file there is nothing to follow; say so rather than
  // fail on the seek.
  if (FileName.empty() && Parser->LogFileName.empty())
    throw KelvoError("Filename is blank");
  Parser->OpenLog(FileName);
  View.SetFileLabel(TFileLabel::PollFileName, Parser->LogFileName, false);
  Parser->SeekToEnd();
}

void TMainHandlers::StopFollowing() {
  Parser->CloseLog();
  for (TFileLabel L : {TFileLabel::PollFileName, TFileLabel::FullFileName, TFileLabel::FilePos,
                       TFileLabel::FileSize})
    View.SetFileLabel(L, "", false);
}

int TMainHandlers::CheckTimerTick() {
  // The pages show the tick's lines once, at its end (also when it fails).
  const THeldRefreshes Hold(View, ParsingAppendedLines);
  try {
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
    while (!Parser->AtEnd())
      Parser->ParseNextLine();
  } catch (const std::exception& E) {
    ThrowWithLine(E);
  }
  LogLineEndWarning();
  View.SetFileLabel(TFileLabel::FileSize, FormatThousands64(Parser->LogSize()), false);
  return AttackState == 4 || AttackState == 6 ? 100 : 1000;
}

// ---- Parser events ----

void TMainHandlers::ParserZoneEnter(TDAOCChatParser& Sender) {
  Log("(Region) You have entered " + Sender.Zone);
}

void TMainHandlers::ParserZoneLeave(TDAOCChatParser& Sender) {
  if (Sender.ZoneKnown)
    Log("(Region) You have left " + Sender.Zone);
  else
    Log("(Region) You have left a zone");
}

void TMainHandlers::ParserLocation(TDAOCChatParser& Sender) {
  Log("Location: " + std::to_string(Sender.LocEast) + " East  " + std::to_string(Sender.LocSouth) +
      " South");
  if (ParsingEntireFile)
    return;
  ShowPage(TMainView::pgMap);
}

void TMainHandlers::ParserLogOpened(TDAOCChatParser& Sender) {
  Log("Session started: " + FormatSessionTime(Sender.LogDateTime()));
  ResetHuntState();
  RestartAt = 0;
}

void TMainHandlers::ParserLogClosed(TDAOCChatParser& Sender) {
  Log("Session ended: " + FormatSessionTime(Sender.LogDateTime()));
  SetAttackState(0);
}

void TMainHandlers::ParserTarget(TDAOCChatParser& Sender) {
  if (ParsingEntireFile)
    return;
  Trace("Target: " + Sender.Target);
  Sender.Enemies.SelectEnemy(Sender.Target);
  ParserIncomingStats(Sender);
  if (!View.OutStatsLocked())
    View.UpdateOutAttackStats();
  View.UpdateMobKillCount();
}

void TMainHandlers::ParserIncomingStats(TDAOCChatParser&) {
  if (!View.InStatsLocked())
    View.UpdateInAttackStats();
  ShowPage(TMainView::pgCombat);
}

void TMainHandlers::ParserExperience(TDAOCChatParser& Sender) {
  View.UpdateMobKillCount();
  View.UpdateExperience();
  if (const TAttackStats* E = Sender.Enemies.Current; E && E->LastExperience > 0)
    View.AddExperienceBar(E->LastExperience);
}

void TMainHandlers::ParserIncomingAttack(TDAOCChatParser&) {
  Trace("In Attack");
  View.UpdateInAttackDelay();
}

void TMainHandlers::ParserOutgoingAttack(TDAOCChatParser&) {
  Trace("Out attack");
  View.UpdateOutAttackDelay();
  if (!View.OutStatsLocked())
    View.UpdateOutAttackStats();
}

void TMainHandlers::ParserPointsGained(TDAOCChatParser&) {
  View.UpdateExperience();
}

void TMainHandlers::ParserTradeskillTask(TDAOCChatParser&) {
  View.ShowTradeskillTask();
  ShowPage(TMainView::pgTasking);
}

void TMainHandlers::ParserCraftMade(TDAOCChatParser&, int32_t) {
  View.ShowCraftOdds();
  View.UpdateQualityGraph();
  ShowPage(TMainView::pgTasking);
}

} // namespace kelvo
