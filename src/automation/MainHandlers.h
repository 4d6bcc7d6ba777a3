#pragma once
// The engine behind the main window: the file-bound parser, the style
// profile and the automation's parts, the parser event handlers, page jumps
// and the two ways of reading the chat log (the whole file in one loop, or
// following it one timer tick at a time). The window owns one and shows what
// it is told through its views. Each ParserX handler is the one place where
// the order of its steps (automation steps and page refreshes) is written.
#include "automation/ChatCommands.h"
#include "automation/HuntAssist.h"
#include "automation/KeySender.h"
#include "automation/PageViews.h"
#include "automation/Relaunch.h"
#include "automation/StyleProfile.h"
#include "automation/Tradeskill.h"
#include "input/FileChatParse.h"
#include "platform/Platform.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace kelvo {

class TIniFile;

class TMainHandlers final {
public:
  // Platform's services and the views must outlive this object. Parser: the
  // parser to keep, when the caller made it (its pages need it before the
  // engine exists); without one the engine makes its own.
  TMainHandlers(const TPlatform& Platform, const TViews& Views,
                std::unique_ptr<TDAOCFileChatParser> Parser = nullptr);
  TMainHandlers(const TMainHandlers&) = delete;
  TMainHandlers& operator=(const TMainHandlers&) = delete;

  TPlatform Platform;
  TViews Views;
  std::unique_ptr<TDAOCFileChatParser> Parser;
  std::unique_ptr<TStyleControlInfo> StyleProfile;
  // True only while ParseEntireFile runs: page jumps and map updates wait.
  bool ParsingEntireFile = false;
  // True while a check timer tick parses the lines appended since the last.
  bool ParsingAppendedLines = false;
  // True while a tick reads lines that were already history when it found
  // them: more than StaleSeconds ([HuntAssist] StaleSeconds; 0: never)
  // older than the newest complete line of the tick. They are read as a
  // whole-file parse reads them (ParsingEntireFile is set too): figures and
  // refreshes, but no keys, pauses, sounds or page jumps.
  bool CatchingUp = false;
  int32_t StaleSeconds = 5;
  // The pages and the debug log hold their refreshes while a parse runs and
  // show the last of each kind at its end (TMainView::FlushRefreshes), so
  // that reading many lines at once costs no more per line than reading few.
  // The window's pages read the two flags themselves (THoldRefreshes).
  bool RefreshesHeld() const { return ParsingEntireFile || ParsingAppendedLines; }
  // True while a parse-all, a tick or a parser handler runs. Pauses inside
  // them let the window's timers run; a check timer tick that falls due
  // meanwhile does nothing.
  bool Busy() const { return FBusy; }
  // Runs Step (a request of the window that waits, such as a mob search) as
  // a step of the engine: a check timer tick that falls due meanwhile reads
  // nothing, and the next one catches up.
  void RunBusy(const std::function<void()>& Step);

  // The automation's parts.
  TKeySender KeySender;
  THuntAssist HuntAssist;
  TTradeskill Tradeskill;
  TChatCommands ChatCommands;
  TRelaunch Relaunch;

  // The settings file the style profiles are read from when the player
  // chooses one in the game's chat; none: every value is a default.
  std::string SettingsFile;

  // The settings other than the recent files (which belong to the window's
  // file name box): thread priority, tradeskill progression, style timing
  // and the style profile, which is described in the debug log.
  void LoadSettings(const TIniFile& Ini);
  // Writes what the running program may have changed; throws "Unable to
  // write to <file>" when the file cannot be written.
  void SaveSettings(TIniFile& Ini);

  // Once at start, right after LoadSettings.
  void ShowTradeskillSettings() { Tradeskill.ShowTradeskillSettings(); }
  // Loads the profile Name from SettingsFile, types the reply naming it and
  // describes a named profile in the debug log.
  void SelectStyleProfile(const std::string& Name);

  void Button1Click() { KeySender.SendOneKeyNoFocus('8'); }

  // Jumps to a page unless a whole file is being parsed or the page is locked.
  void ShowPage(int PageIndex);
  void Log(const std::string& Text) { Views.Main.Log(Text); }
  void LogUtf8(const std::string& Text) { Views.Main.LogUtf8(Text); }

  // Parsing modes. ParseEntireFile leaves ParsingEntireFile false even when
  // it fails, and shows the same figures however often it parses a file.
  // FollowLog: the button went down (REQUIRES a name or an open file;
  // "Filename is blank" otherwise). CheckTimerTick: one tick without
  // stopping and starting the timer; returns the next interval in ms; while
  // Busy it reads nothing. An error while the log's lines are read names the
  // line ("line 5000: ...", or "line 12 read since following began: ..."
  // when following).
  void ParseEntireFile(const std::string& FileName);
  // Ends a running ParseEntireFile after the line being parsed; what was
  // read stays counted. For the window's Cancel and closing.
  void CancelParse() { FCancelParse = true; }
  void FollowLog(const std::string& FileName);
  void StopFollowing();
  int CheckTimerTick();

  // Parser event handlers (each takes the parser as sender).
  void ParserZoneEnter(TDAOCChatParser& Sender);
  void ParserZoneLeave(TDAOCChatParser& Sender);
  void ParserLocation(TDAOCChatParser& Sender);
  void ParserLogOpened(TDAOCChatParser& Sender);
  void ParserLogClosed(TDAOCChatParser& Sender);
  void ParserEscapeToExit(TDAOCChatParser& Sender);
  void ParserTarget(TDAOCChatParser& Sender);
  void ParserIncomingStats(TDAOCChatParser& Sender);
  void ParserExperience(TDAOCChatParser& Sender);
  void ParserIncomingAttack(TDAOCChatParser& Sender);
  void ParserOutgoingAttack(TDAOCChatParser& Sender);
  void ParserPointsGained(TDAOCChatParser& Sender);
  void ParserTradeskillTask(TDAOCChatParser& Sender);
  void ParserCraftMade(TDAOCChatParser& Sender, int32_t Quality);
  void ParserCraftFailed(TDAOCChatParser& Sender);
  void ParserTrainerNeeded(TDAOCChatParser& Sender);
  void ParserSay(TDAOCChatParser& Sender);
  void ParserWield(TDAOCChatParser&) {}
  // The hunt assist's fight cycle.
  void ParserTargetNotInView(TDAOCChatParser& Sender);
  void ParserCombatTarget(TDAOCChatParser& Sender);
  void ParserStandUp(TDAOCChatParser& Sender);
  void ParserHealed(TDAOCChatParser& Sender, int32_t Amount);
  void ParserDeath(TDAOCChatParser& Sender);
  void ParserDrop(TDAOCChatParser& Sender);
  void ParserPickUp(TDAOCChatParser& Sender);
  // Its style chains.
  void ParserBlock(TDAOCChatParser& Sender);
  void ParserParry(TDAOCChatParser& Sender);
  void ParserEnemyHit(TDAOCChatParser& Sender);
  void ParserEnemyMiss(TDAOCChatParser& Sender);
  void ParserStylePerformed(TDAOCChatParser& Sender);
  void ParserStyleFailed(TDAOCChatParser& Sender);
  void ParserNotInCombatMode(TDAOCChatParser& Sender);
  void ParserStylePrepared(TDAOCChatParser& Sender);
  void ParserMustPerform(TDAOCChatParser& Sender);
  void ParserTooFatigued(TDAOCChatParser& Sender);

  // Shows the hunt assist's state on the combat page.
  void ShowHuntStatus();

private:
  void WireParserEvents();
  // A parser event slot that runs Handler with the engine marked busy.
  template <auto Handler> auto Slot();
  // Rethrows E (being handled) with the parser's line in front, once a line
  // has been read.
  [[noreturn]] void ThrowWithLine(const std::exception& E);
  void LogLineEndWarning();
  // Reads what was appended to the followed log (noticing a truncated or
  // replaced file); an error names the line.
  void CatchUpWithLog();
  void ReadAppendedLines();
  // The start and end of a stretch of stale lines within a tick.
  void BeginCatchUp();
  void EndCatchUp();
  int NextTickInterval() {
    HuntAssist.CheckTimerInterval = HuntAssist.WantsFastTicks() ? 100 : 1000;
    return static_cast<int>(HuntAssist.CheckTimerInterval);
  }

  bool FBusy = false;
  bool FCancelParse = false;
  // What a stretch of stale lines held that must not be lost with it.
  int64_t FStaleLines = 0;
  bool FStaleLocation = false;
  bool FStaleLinkDeath = false;
};

} // namespace kelvo
