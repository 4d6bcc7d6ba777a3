#pragma once
// A main window on a fake platform whose pauses run the window's events as
// the program's do, inside a scratch working folder (the item value file and
// the maps are read relative to it), with errors recorded instead of shown
// in message boxes.
#include "TestUtil.h"
#include "platform/fake/FakePlatform.h"
#include "ui/ErrorDisplay.h"
#include "ui/EventPump.h"
#include "ui/Main.h"

#include "ModalDialog.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kelvo::test {

// A label's text as the game's single-byte text.
inline std::string Text(const QLabel* L) {
  return L->text().toLatin1().toStdString();
}

// Every figure the pages show, keyed by page and control: the labels' texts,
// the style grid's cells, the experience bars, and the quality chart's bars,
// title and marks. Two windows that show the same have equal figures.
std::map<std::string, std::string> PageFigures(TfrmMain& W);

// Lines as the game writes them: "[12:mm:ss] " stamps from Second on, one
// second apart, and CR LF ends.
inline std::string StampedLines(const std::vector<std::string>& Lines, int& Second) {
  std::string Data;
  for (const std::string& L : Lines) {
    char Stamp[16];
    std::snprintf(Stamp, sizeof Stamp, "[12:%02d:%02d] ", Second / 60 % 60, Second % 60);
    ++Second;
    Data += Stamp + L + "\r\n";
  }
  return Data;
}

class TWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    OldDir = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
    SetErrorDisplay([this](const std::string& Text) { Errors.push_back(Text); });
  }
  void TearDown() override {
    Main.reset();
    SetErrorDisplay({});
    std::filesystem::current_path(OldDir);
  }

  // Creates the window, reading the settings file Settings (in the scratch
  // folder) when given its contents.
  TfrmMain& Create(const std::string& Settings = "") {
    if (!Settings.empty())
      WriteFile(SettingsFile(), Settings);
    Main = std::make_unique<TfrmMain>(Platform, SettingsFile());
    return *Main;
  }
  std::string SettingsFile() const { return Dir / "kelvo.ini"; }
  // Another program in front: no window of Kelvo is the active one, as
  // typing keys requires (a shown window is active on the test platform).
  static void OtherProgramInFront() {
    QApplication::processEvents(); // the activation of a window just shown
    QApplication::setActiveWindow(nullptr);
  }
  // The debug log's lines.
  std::vector<std::string> LogLines() const;
  // A chat log in the scratch folder, CR LF line ends added.
  std::string WriteLog(const std::string& Name, const std::vector<std::string>& Lines) {
    std::string Data;
    for (const auto& L : Lines)
      Data += L + "\r\n";
    WriteFile(Dir / Name, Data);
    return Dir / Name;
  }

  TTempDir Dir;
  std::filesystem::path OldDir;
  TFakePlatform Fakes;
  TFakeClock& Clock = Fakes.Clock;
  std::vector<TKeyRecord>& Keys = Fakes.Keys; // every key event and key message sent
  TFakeWindowSystem& Windows = Fakes.Windows;
  TEventLoopClock PumpingClock{Fakes.Clock};
  TEventLoopKeyboard PumpingKeyboard{Fakes.Keyboard};
  const TPlatform Platform{PumpingClock, PumpingKeyboard, Fakes.Windows, Fakes.Random,
                           Fakes.Sound,  Fakes.Processes, Fakes.Http};
  std::vector<std::string> Errors;
  std::unique_ptr<TfrmMain> Main;
};

} // namespace kelvo::test
