// kelvo: the desktop program. Starts the main window, the mob information
// store and the hidden TForm1, and runs the event loop. No exception may
// reach Qt's event loop: every event ends in the error display instead.
#include "ui/Main.h"
#include "automation/Settings.h"
#include "common/IniFile.h"
#include "platform/Platform.h"
#include "platform/WineSettings.h"
#include "platform/linux/CurlHttp.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxProcessLauncher.h"
#include "platform/linux/LinuxRandom.h"
#include "platform/linux/LinuxSound.h"
#include "platform/linux/WineGame.h"
#include "platform/linux/X11Keyboard.h"
#include "ui/DropsPage.h"
#include "ui/ErrorDisplay.h"
#include "ui/EventPump.h"
#include "ui/FilePage.h"
#include "ui/MapPage.h"
#include "ui/MultMobList.h"
#include "ui/Widgets.h"
#include "zones/MobInfoModule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace {

class TKelvoApplication final : public QApplication {
public:
  using QApplication::QApplication;

  // The last line of defence: handlers guard themselves, but an error that
  // escapes one still ends in a message box, never in a crash.
  bool notify(QObject* Receiver, QEvent* Event) override {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
      kelvo::ShowError(E.what());
    } catch (...) {
      kelvo::ShowError("Unknown error");
    }
    return false;
  }
};

void Usage(std::FILE* To) {
  std::fputs("usage: kelvo [--follow] [--print-log] [--quit-after-parse] [CHATLOG]\n"
             "       kelvo --screenshots DIR CHATLOG\n"
             "       kelvo --help | --version\n"
             "\n"
             "Starts Kelvo. With CHATLOG, the file is parsed whole once the window is\n"
             "shown, or followed as the game writes it with --follow.\n"
             "  --print-log         also write the debug log's lines to standard output\n"
             "  --quit-after-parse  quit when the whole file has been parsed\n"
             "  --screenshots DIR   parse CHATLOG, save a picture of every page into DIR, quit\n"
             "                      (the Map page shows the log's last location)\n",
             To);
}

struct TOptions {
  bool Follow = false;
  bool PrintLog = false;
  bool QuitAfterParse = false;
  std::string ChatLog;
  std::string ScreenshotDir;
};

// 0: go on; otherwise the exit status + 1.
int ParseArguments(int Argc, char** Argv, TOptions& O) {
  for (int I = 1; I < Argc; ++I) {
    const std::string A = Argv[I];
    if (A == "--help" || A == "-h") {
      Usage(stdout);
      return 1;
    }
    if (A == "--version") {
      std::printf("kelvo %s\n", kelvo::TfrmMain::GetVersionText().c_str());
      return 1;
    }
    if (A == "--follow") {
      O.Follow = true;
    } else if (A == "--print-log") {
      O.PrintLog = true;
    } else if (A == "--quit-after-parse") {
      O.QuitAfterParse = true;
    } else if (A == "--screenshots" && I + 1 < Argc) {
      O.ScreenshotDir = Argv[++I];
    } else if (!A.empty() && A[0] == '-') {
      std::fprintf(stderr, "kelvo: unknown option %s\n", A.c_str());
      Usage(stderr);
      return 3;
    } else if (O.ChatLog.empty()) {
      O.ChatLog = A;
    } else {
      Usage(stderr);
      return 3;
    }
  }
  if ((!O.ScreenshotDir.empty() || O.QuitAfterParse) && (O.ChatLog.empty() || O.Follow)) {
    Usage(stderr);
    return 3;
  }
  return 0;
}

// The key helper beside the program (a build folder) or in the installed
// program's library folder, with the [Wine] settings.
kelvo::TWineKeyHelperSettings KeyHelperSettings(const std::string& SettingsFile,
                                                const QString& ProgramDir) {
  kelvo::TWineKeyHelperSettings S;
  for (const QString& Candidate :
       {ProgramDir + QStringLiteral("/kelvo-keyhelper.exe"),
        ProgramDir + QStringLiteral("/../lib/kelvo/kelvo-keyhelper.exe")})
    if (QFile::exists(Candidate)) {
      S.HelperProgram = kelvo::FileNameBytes(QDir::cleanPath(Candidate));
      break;
    }
  const kelvo::TWineSettings Wine =
      kelvo::ReadWineSettings(kelvo::TIniFile(SettingsFile), std::getenv("WINEPREFIX"));
  S.WineCommand = Wine.Command;
  S.WinePrefix = Wine.Prefix;
  return S;
}

void SaveScreenshots(kelvo::TfrmMain& W, const QString& Dir) {
  struct {
    int Page;
    const char* Name;
  } const Pages[] = {{kelvo::TfrmMain::pgFile, "file"},       {kelvo::TfrmMain::pgCombat, "combat"},
                     {kelvo::TfrmMain::pgTasking, "tasking"}, {kelvo::TfrmMain::pgMap, "map"},
                     {kelvo::TfrmMain::pgDrops, "drops"},     {kelvo::TfrmMain::pgDebug, "debug"}};
  QDir().mkpath(Dir);
  for (const auto& P : Pages) {
    W.btnLock->setChecked(false);
    if (P.Page == kelvo::TfrmMain::pgDrops)
      W.DropsPage->DumpDropList(); // the list is written on request only
    W.Core().ShowPage(P.Page);
    QApplication::processEvents();
    const QString File = Dir + QStringLiteral("/") + QString::fromLatin1(P.Name) + ".png";
    if (!W.grab().save(File))
      std::fprintf(stderr, "kelvo: cannot save %s\n", QFile::encodeName(File).constData());
  }
}

} // namespace

int main(int Argc, char** Argv) {
  TOptions Options;
  if (const int Status = ParseArguments(Argc, Argv, Options))
    return Status - 1;

  TKelvoApplication App(Argc, Argv);
  // The program's name for the desktop. No display name: the platform would
  // append it to every window's title.
  App.setApplicationName(QStringLiteral("Kelvo"));
  // Month names in the debug log follow the user's locale.
  std::setlocale(LC_TIME, "");

  // Unattended runs report errors on stderr instead of waiting on a box.
  int Status = 0;
  if (Options.QuitAfterParse || !Options.ScreenshotDir.empty())
    kelvo::SetErrorDisplay([&Status](const std::string& Text) {
      std::fprintf(stderr, "kelvo: %s\n", Text.c_str());
      Status = 1;
    });

  // The pauses of the automation (sleeps, typing with wait) keep the window
  // painted and leave the user's input until the step has ended.
  kelvo::TLinuxClock LinuxClock;
  kelvo::TEventLoopClock Clock(LinuxClock);
  // Keys go through X11 (the game runs under Wine there); without an X
  // display the first attempt to type says so in the debug log.
  kelvo::TX11Display Display("");
  kelvo::TX11Keyboard X11Keyboard(Display);
  kelvo::TEventLoopKeyboard EventLoopKeyboard(X11Keyboard);
  kelvo::TX11WindowSystem X11Windows(Display);
  const std::string SettingsFile =
      kelvo::SettingsFileName(kelvo::FileNameBytes(App.applicationFilePath()));
  // Keys for the game in the background, Print and NumLock go through our
  // helper inside the game's Wine prefix, started at the first such key.
  kelvo::TWineKeyHelper KeyHelper(KeyHelperSettings(SettingsFile, App.applicationDirPath()), Clock);
  kelvo::TWineWindowSystem Windows(X11Windows, KeyHelper);
  kelvo::TWineKeyboard Keyboard(EventLoopKeyboard, Windows);
  kelvo::TLinuxRandom Random;
  kelvo::TLinuxSound Sound(Clock);
  kelvo::TLinuxProcessLauncher Processes;
  // Requests keep the window painted too, up to the store's time-out.
  kelvo::TCurlHttp CurlHttp;
  kelvo::TEventLoopHttp Http(CurlHttp);
  const kelvo::TPlatform Platform{Clock, Keyboard, Windows, Random, Sound, Processes, Http};
  std::unique_ptr<kelvo::TfrmMain> Main;
  if (!kelvo::Guarded([&] {
        Main = std::make_unique<kelvo::TfrmMain>(Platform, SettingsFile, Options.PrintLog);
      }))
    return 1;
  // Why no sound can be heard goes to the debug log, which exists from here.
  Sound.OnWarning = [W = Main.get()](const std::string& Line) { W->Log(Line); };
  std::unique_ptr<kelvo::TdmdMobInfo> MobInfo;
  if (!kelvo::Guarded([&] { MobInfo = std::make_unique<kelvo::TdmdMobInfo>(Http, SettingsFile); }))
    return 1;
  Main->MapPage->SetMobInfo(MobInfo.get());
  Windows.OnWarning = Keyboard.OnWarning = [&Main](const std::string& Text) { Main->Log(Text); };
  const auto Form1 = std::make_unique<kelvo::TForm1>();
  Main->show();

  // A parse of the whole file leaves the Map page as it was; the screenshots
  // show the log's last location on it.
  struct {
    bool Seen = false;
    std::string ZoneKey;
    int32_t East = 0, South = 0;
  } LastLocation;
  if (!Options.ScreenshotDir.empty()) {
    kelvo::TDAOCChatParser& P = Main->Parser();
    P.OnLocation = [&LastLocation, Inner = P.OnLocation](kelvo::TDAOCChatParser& Sender) {
      LastLocation = {true, Sender.ZoneKey(), Sender.LocEast, Sender.LocSouth};
      if (Inner)
        Inner(Sender);
    };
  }

  if (!Options.ChatLog.empty()) {
    QTimer::singleShot(0, Main.get(), [&] {
      Main->FilePage->SetFileName(Options.ChatLog);
      if (Options.Follow) {
        Main->FilePage->btnTailFile->click();
      } else {
        Main->FilePage->btnParseAll->click();
        if (!Options.ScreenshotDir.empty()) {
          if (LastLocation.Seen)
            kelvo::Guarded([&] {
              Main->MapPage->LoadZoneMaps(LastLocation.ZoneKey);
              Main->MapPage->ShowMapPosition(LastLocation.East, LastLocation.South);
            });
          SaveScreenshots(*Main, kelvo::FileNameText(Options.ScreenshotDir));
        }
        if (!Options.ScreenshotDir.empty() || Options.QuitAfterParse)
          Main->close();
      }
    });
  }
  const int Result = App.exec();
  return Result != 0 ? Result : Status;
}
