#pragma once
// The main window without its widgets: the file-bound parser, the fields the
// window keeps for the pages and the automation, the parser event handlers,
// page jumps and the two ways of reading the chat log (the whole file in one
// loop, or following it one timer tick at a time). The window owns one and
// shows what it is told through TMainView.
#include "automation/MainView.h"
#include "automation/StyleProfile.h"
#include "input/FileChatParse.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/WindowSystem.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace kelvo {

class TIniFile;

class TMainHandlers final {
public:
  // View, Clock, Keyboard and Windows must outlive this object.
  TMainHandlers(TMainView& View, TClock& Clock, TKeyboard& Keyboard, TWindowSystem& Windows);
  TMainHandlers(const TMainHandlers&) = delete;
  TMainHandlers& operator=(const TMainHandlers&) = delete;

  TMainView& View;
  TClock& Clock;
  TKeyboard& Keyboard;
  TWindowSystem& Windows;
  std::unique_ptr<TDAOCFileChatParser> Parser;
  std::unique_ptr<TStyleControlInfo> StyleProfile;
  // True only while ParseEntireFile runs: page jumps and map updates wait.
  bool ParsingEntireFile = false;
  // True while a check timer tick parses the lines appended since the last.
  bool ParsingAppendedLines = false;
  // The pages and the debug log hold their refreshes while a parse runs and
  // show the last of each kind at its end (TMainView::FlushRefreshes), so
  // that reading many lines at once costs no more per line than reading few.
  bool RefreshesHeld() const { return ParsingEntireFile || ParsingAppendedLines; }

  // Hunt assist state that the shell resets; the assist itself builds on it.
  uint8_t AttackState = 0;
  uint8_t NextStyle = 0;
  uint8_t LastDefense = 0;
  int32_t TargetRollRange = 0;
  uint32_t DirectDamageReadyTick = 0;
  int32_t CombatDamage = 0;
  // When the game is to be restarted after a lost connection; 0 = none.
  double RestartAt = 0;

  // Settings kept for the automation.
  std::string TradeskillProgression;
  int32_t TradeskillTargetQuality = 0;
  std::string TradeskillTargetSound;
  int32_t TradeSkillProgressionIdx = 0;
  int32_t StyleTimingFudge = 0;
  int32_t MinStyleTimingFudge = 0;

  // The settings other than the recent files (which belong to the window's
  // file name box): thread priority, tradeskill progression, style timing
  // and the style profile, which is described in the debug log.
  void LoadSettings(const TIniFile& Ini);
  // Writes what the running program may have changed; throws "Unable to
  // write to <file>" when the file cannot be written.
  void SaveSettings(TIniFile& Ini);

  void ResetHuntState();
  void SetAttackState(uint8_t State);
  // Discards the automation's step-by-step texts.
  void Trace(const std::string&) {}

  // Typing into the game. Keys go to the window in front, never while the
  // main window is in front, and DoSendKeys types nothing during a parse-all;
  // a single digit goes straight to the game window. Errors of the key
  // language propagate.
  void DoSendKeys(const std::string& Keys);
  void DoSyncSendKeys(const std::string& Keys);
  void SendOneKeyNoFocus(char Ch);
  void ChangeQuickbarPage(int32_t Page, bool LongPause);
  void Button1Click() { SendOneKeyNoFocus('8'); }

  // Jumps to a page unless a whole file is being parsed or the page is locked.
  void ShowPage(int PageIndex);
  void Log(const std::string& Text) { View.Log(Text); }

  // Parsing modes. ParseEntireFile leaves ParsingEntireFile false even when
  // it fails, and shows the same figures however often it parses a file.
  // FollowLog: the button went down (REQUIRES a name or an open file;
  // "Filename is blank" otherwise). CheckTimerTick: one tick without
  // stopping and starting the timer; returns the next interval in ms. An
  // error while the log's lines are read names the line ("line 5000: ...",
  // or "line 12 read since following began: ..." when following).
  void ParseEntireFile(const std::string& FileName);
  void FollowLog(const std::string& FileName);
  void StopFollowing();
  int CheckTimerTick();

  // Parser event handlers (each takes the parser as sender).
  void ParserZoneEnter(TDAOCChatParser& Sender);
  void ParserZoneLeave(TDAOCChatParser& Sender);
  void ParserLocation(TDAOCChatParser& Sender);
  void ParserLogOpened(TDAOCChatParser& Sender);
  void ParserLogClosed(TDAOCChatParser& Sender);
  void ParserTarget(TDAOCChatParser& Sender);
  void ParserIncomingStats(TDAOCChatParser& Sender);
  void ParserExperience(TDAOCChatParser& Sender);
  void ParserIncomingAttack(TDAOCChatParser& Sender);
  void ParserOutgoingAttack(TDAOCChatParser& Sender);
  void ParserPointsGained(TDAOCChatParser& Sender);
  void ParserTradeskillTask(TDAOCChatParser& Sender);
  void ParserCraftMade(TDAOCChatParser& Sender, int32_t Quality);
  void ParserWield(TDAOCChatParser&) {}

private:
  void WireParserEvents();
  // Rethrows E (being handled) with the parser's line in front, once a line
  // has been read.
  [[noreturn]] void ThrowWithLine(const std::exception& E);
  void LogLineEndWarning();
  // False without a display to type on; says so in the debug log once.
  bool CanSendKeys();
  bool OwnWindowInFront();

  bool FNoDisplayLogged = false;
};

// Flags of a program version, as version resources carry them.
enum : uint32_t {
  VersionFlagDebug = 0x01,
  VersionFlagPreRelease = 0x02,
  VersionFlagPatched = 0x04,
  VersionFlagPrivateBuild = 0x08,
  VersionFlagInfoInferred = 0x10,
  VersionFlagSpecialBuild = 0x20,
};
// "major.minor.release" of a version "a.b.c[.d]" (the fourth part is not
// shown) followed by " [Debug]", " [PreRelease]"... for each flag set; empty
// when Version is not such a text.
std::string FormatVersionText(std::string_view Version, uint32_t Flags);

// "dd mmm @ hh:nn" with the locale's abbreviated month name.
std::string FormatSessionTime(double DateTime);

} // namespace kelvo
