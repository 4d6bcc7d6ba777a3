// kelvo: the desktop program. Starts the main window, the mob information
// store and the hidden TForm1, and runs the event loop. No exception may
// reach Qt's event loop: every event ends in the error display instead.
#include "ui/Main.h"
#include "automation/DataPaths.h"
#include "automation/Settings.h"
#include "common/IniFile.h"
#include "platform/Platform.h"
#include "platform/WineSettings.h"
#include "platform/linux/CurlHttp.h"
#include "platform/linux/GameConnection.h"
#include "platform/linux/GameWine.h"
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
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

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

// The program file, or "kelvo" when it cannot be told.
std::string ProgramFile() {
  std::error_code Ec;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Ec);
  return Ec ? std::string("kelvo") : Self.string();
}

struct TOptions {
  bool UserData = false;
  bool Follow = false;
  bool PrintLog = false;
  bool QuitAfterParse = false;
  std::string ChatLog;
  std::string ScreenshotDir;
  int Width = 0, Height = 0; // 0: the window's own size
};

void Usage(std::FILE* To, const TOptions& O) {
  std::fputs(
      "usage: kelvo [--user-data] [--size WxH] [--follow] [--print-log] [--quit-after-parse]\n"
      "             [CHATLOG]\n"
      "       kelvo [--user-data] [--size WxH] --screenshots DIR CHATLOG\n"
      "       kelvo --help | --version\n"
      "\n"
      "Starts Kelvo. With CHATLOG, the file is parsed whole once the window is\n"
      "shown, or followed as the game writes it with --follow.\n"
      "  --user-data         work in the data folder $XDG_DATA_HOME/kelvo (default\n"
      "                      ~/.local/share/kelvo), made with the shipped maps when\n"
      "                      missing; else in the working folder\n"
      "  --print-log         also write the debug log's lines to standard output\n"
      "  --quit-after-parse  quit when the whole file has been parsed\n"
      "  --screenshots DIR   parse CHATLOG, save a picture of every page into DIR, quit\n"
      "                      (the Map page shows the log's last location)\n"
      "  --size WxH          open the window W by H pixels (default 557x529)\n",
      To);
  if (To != stdout)
    return;
  // The folders this very run would use, with the options given.
  const std::string Program = ProgramFile();
  const std::string Data =
      O.UserData ? kelvo::UserDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
                 : kelvo::WorkingFolder();
  std::fprintf(To,
               "\nSettings file: %s\n"
               "Items.ini, maps/ and the mob cache are kept in %s%s.\n",
               kelvo::SettingsFileName(Program).c_str(),
               O.UserData ? "the data folder " : "the working folder ", Data.c_str());
  const std::string Shipped =
      kelvo::ShippedDataDir(std::filesystem::path(Program).parent_path().string());
  if (!Shipped.empty())
    std::fprintf(To, "Maps and transformation files shipped with Kelvo: %s\n", Shipped.c_str());
}

// 0: go on; otherwise the exit status + 1.
int ParseArguments(int Argc, char** Argv, TOptions& O) {
  bool Help = false;
  for (int I = 1; I < Argc; ++I) {
    const std::string A = Argv[I];
    if (A == "--help" || A == "-h") {
      Help = true; // told once every option is known: they change the folders named
      continue;
    }
    if (A == "--version") {
      std::printf("kelvo %s\n", kelvo::TfrmMain::GetVersionText().c_str());
      return 1;
    }
    if (A == "--user-data") {
      O.UserData = true;
    } else if (A == "--follow") {
      O.Follow = true;
    } else if (A == "--print-log") {
      O.PrintLog = true;
    } else if (A == "--quit-after-parse") {
      O.QuitAfterParse = true;
    } else if (A == "--size" && I + 1 < Argc) {
      char X = 0, Rest = 0;
      if (std::sscanf(Argv[++I], "%d%c%d%c", &O.Width, &X, &O.Height, &Rest) != 3 || X != 'x' ||
          O.Width < 100 || O.Height < 100 || O.Width > 10000 || O.Height > 10000) {
        std::fprintf(stderr, "kelvo: not a window size: %s\n", Argv[I]);
        return 3;
      }
    } else if (A == "--screenshots" && I + 1 < Argc) {
      O.ScreenshotDir = Argv[++I];
    } else if (!A.empty() && A[0] == '-') {
      std::fprintf(stderr, "kelvo: unknown option %s\n", A.c_str());
      Usage(stderr, O);
      return 3;
    } else if (O.ChatLog.empty()) {
      O.ChatLog = A;
    } else {
      Usage(stderr, O);
      return 3;
    }
  }
  if (Help) {
    Usage(stdout, O);
    return 1;
  }
  if ((!O.ScreenshotDir.empty() || O.QuitAfterParse) && (O.ChatLog.empty() || O.Follow)) {
    Usage(stderr, O);
    return 3;
  }
  return 0;
}

// The key helper beside the program (a build folder) or in the installed
// program's library folder; its Wine is chosen when it starts.
kelvo::TWineKeyHelperSettings KeyHelperSettings(const QString& ProgramDir) {
  kelvo::TWineKeyHelperSettings S;
  for (const QString& Candidate :
       {ProgramDir + QStringLiteral("/kelvo-keyhelper.exe"),
        ProgramDir + QStringLiteral("/../lib/kelvo/kelvo-keyhelper.exe")})
    if (QFile::exists(Candidate)) {
      S.HelperProgram = kelvo::FileNameBytes(QDir::cleanPath(Candidate));
      break;
    }
  return S;
}

std::string EnvOrEmpty(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value ? Value : "";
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

  // The data an installed Kelvo ships; none in a build folder.
  const std::string Shipped = kelvo::ShippedDataDir(kelvo::FileNameBytes(App.applicationDirPath()));
  if (Options.UserData) {
    // Names given on the command line are meant from where Kelvo was started.
    for (std::string* Name : {&Options.ChatLog, &Options.ScreenshotDir})
      if (!Name->empty())
        *Name = std::filesystem::absolute(*Name).lexically_normal().string();
    const std::string Dir = kelvo::UserDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    std::string Error = kelvo::PrepareUserDataDir(Dir, Shipped);
    if (Error.empty() && chdir(Dir.c_str()) != 0)
      Error = "Cannot work in the data folder " + Dir + ": " + std::strerror(errno);
    if (!Error.empty()) {
      kelvo::ShowError(Error);
      return 1;
    }
  }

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
  // The helper and the relaunch run with the Wine build that runs the game.
  kelvo::TGameWine GameWine(
      kelvo::ReadWineSettings(kelvo::TIniFile(SettingsFile), std::getenv("WINEPREFIX")),
      EnvOrEmpty("HOME"), EnvOrEmpty("PATH"));
  // Keys for the game in the background, Print and NumLock go through our
  // helper inside the game's Wine prefix, started at the first such key.
  kelvo::TWineKeyHelper KeyHelper(KeyHelperSettings(App.applicationDirPath()), Clock);
  kelvo::TWineWindowSystem Windows(X11Windows, KeyHelper);
  kelvo::TWineKeyboard Keyboard(EventLoopKeyboard, Windows);
  kelvo::TLinuxRandom Random;
  kelvo::TLinuxSound Sound(Clock);
  kelvo::TLinuxProcessLauncher Processes;
  // The mob store's requests run on a thread of their own; the Map page
  // keeps the window painted and cancellable meanwhile.
  kelvo::TCurlHttp Http;
  const kelvo::TPlatform Platform{Clock, Keyboard, Windows, Random, Sound, Processes, Http};
  std::unique_ptr<kelvo::TfrmMain> Main;
  if (!kelvo::Guarded([&] {
        Main = std::make_unique<kelvo::TfrmMain>(Platform, SettingsFile, Options.PrintLog);
      }))
    return 1;
  // Why no sound can be heard, or why a key cannot reach the game, goes to
  // the debug log, which exists from here.
  const auto ToLog = [W = Main.get()](const std::string& Line) { W->Log(Line); };
  Sound.OnWarning = ToLog;
  Windows.OnWarning = ToLog;
  Keyboard.OnWarning = ToLog;
  // The chat log's folder is the game's: it tells the game's process apart.
  KeyHelper.BeforeStart = [&GameWine, W = Main.get()](kelvo::TWineKeyHelperSettings& S,
                                                      std::string& Why) {
    return kelvo::ChooseHelperWine(GameWine, W->Parser().LogFileName, S, Why);
  };
  kelvo::TRelaunch& Relaunch = Main->Core().Relaunch;
  Relaunch.LookForGame = [&GameWine, W = Main.get()] {
    GameWine.LookForGame(W->Parser().LogFileName);
  };
  Relaunch.ChooseWine = [&GameWine](std::string& Why) { return GameWine.Choose(Why); };
  Main->CheckGameConnection = [&GameWine, &KeyHelper, &X11Windows, W = Main.get()] {
    std::string Log = W->Parser().LogFileName;
    if (Log.empty())
      Log = W->FilePage->FileName();
    return kelvo::CheckGameConnection(GameWine, KeyHelper, X11Windows, Log).Text();
  };
  std::unique_ptr<kelvo::TdmdMobInfo> MobInfo;
  if (!kelvo::Guarded([&] { MobInfo = std::make_unique<kelvo::TdmdMobInfo>(Http, SettingsFile); }))
    return 1;
  // Started outside a data folder, an installed Kelvo uses the maps and the
  // transformation files it ships.
  if (!Shipped.empty()) {
    if (!QFileInfo(QStringLiteral("xmldata")).isDir())
      MobInfo->TransformDir = Shipped + "/xmldata/";
    if (!QFileInfo::exists(QStringLiteral("maps/maps.ini")))
      Main->Parser().ZoneMaps.MapsFileName = Shipped + "/maps/maps.ini";
  }
  Main->MapPage->SetMobInfo(MobInfo.get());
  const auto Form1 = std::make_unique<kelvo::TForm1>();
  if (Options.Width > 0)
    Main->resize(Options.Width, Options.Height);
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
