/*
 * Checks where a saved game password ends up and what the user and the log are told about it. The
 * store tests run against a fake secret store whose switches pick the outcome, while the keychain
 * tests use a dead bus address and a private D-Bus daemon. The window tests click the real button
 * and answer its dialogs from timers, which have to be armed before the click because the click
 * blocks until the dialogs close. Across these paths a usable store takes the password, the
 * settings file with mode 0600 is the fallback, and the text shown or logged must not contain the
 * password.
 */
#include "ui/PasswordStore.h"

#include "ChildProcess.h"
#include "UiFixture.h"
#include "common/IniFile.h"
#include "ui/FilePage.h"

#include <QDBusConnection>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace kelvo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A secret store that is there or not, and remembers what it was given.
class TFakeSecretStore final : public TSecretStore {
public:
  bool Available = true;
  // Write looks at this before Available, so false gives NoService even while Available is still
  // true.
  bool Running = true; // false: no store runs on the desktop at all
  // Empty means nothing is stored, which Read reports as NotFound rather than as a failure.
  std::optional<std::string> Held;
  int Reads = 0;
  TStatus Read(std::string& Secret, std::string& Why) override {
    ++Reads;
    // The comma expression fills Why first and then returns the status, so the reason is set
    // whenever the store is unavailable.
    if (!Available)
      return Why = "no secret service on this session", TStatus::Unavailable;
    if (!Held)
      return TStatus::NotFound;
    Secret = *Held;
    return TStatus::Ok;
  }
  TStatus Write(const std::string& Secret, std::string& Why) override {
    if (!Running)
      return Why = TKeychainStore::NoServiceText, TStatus::NoService;
    if (!Available)
      return Why = "no secret service on this session", TStatus::Unavailable;
    Held = Secret;
    return TStatus::Ok;
  }
  TStatus Remove(std::string& Why) override {
    if (!Available)
      return Why = "no secret service on this session", TStatus::Unavailable;
    Held.reset();
    return TStatus::Ok;
  }
};

// The permission bits of File without the file type: a regular file with st_mode 0100600 gives
// 0600. If stat fails, the test is marked failed and the zeroed struct gives 0.
mode_t ModeOf(const std::string& File) {
  struct stat St {};
  EXPECT_EQ(stat(File.c_str(), &St), 0) << File;
  return St.st_mode & 07777;
}

class PasswordStoreTest : public ::testing::Test {
protected:
  std::string File() const { return Dir / "kelvo.ini"; }
  test::TTempDir Dir;
  TFakeSecretStore Secrets;
  std::vector<std::string> Log;
  // Declared after Dir and Secrets because members are initialised in that order and File() needs
  // Dir to exist already. The callback collects log lines in Log, where the tests look for leaked
  // passwords.
  TPasswordStore Store{Secrets, File(), [this](const std::string& L) { Log.push_back(L); }};
};

TEST_F(PasswordStoreTest, SavedInTheSecretStoreLeavesNoCopyInTheSettingsFile) {
  // Starts with an older password in the file, so the test shows that a save to the secret store
  // also removes the stale copy.
  test::WriteFile(File(), "[Main]\nTop=1\n[Relaunch]\nPassword=old one\nDelaySeconds=60\n");
  std::string Said;
  EXPECT_EQ(Store.Save("n3w!", Said), TPasswordStore::TPlace::SecretStore);
  EXPECT_EQ(Said, "Game password saved in the desktop's secret store");
  EXPECT_EQ(Secrets.Held, "n3w!");
  // Compared as whole text: just the Password line goes, and the neighbouring keys and sections
  // stay as they were.
  EXPECT_EQ(test::ReadFile(File()), "[Main]\nTop=1\n[Relaunch]\nDelaySeconds=60\n");
  EXPECT_EQ(Store.StoredPassword(), "n3w!");
  EXPECT_TRUE(Log.empty());
}

TEST_F(PasswordStoreTest, WithoutASecretStoreTheSettingsFileHoldsItReadableByItsOwnerOnly) {
  test::WriteFile(File(), "[Main]\nTop=1\n");
  // Starts out readable by others, so the 0600 found later must come from Save.
  ASSERT_EQ(chmod(File().c_str(), 0644), 0);
  Secrets.Available = false;
  std::string Said;
  EXPECT_EQ(Store.Save("n3w!", Said), TPasswordStore::TPlace::SettingsFile);
  EXPECT_EQ(Said, "Game password saved in the settings file " + File() +
                      ", which only you can read; the desktop's secret store cannot be used: "
                      "no secret service on this session");
  EXPECT_EQ(ModeOf(File()), 0600u);
  EXPECT_EQ(TIniFile(File()).ReadString("Relaunch", "Password", ""), "n3w!");
  EXPECT_EQ(TIniFile(File()).ReadInteger("Main", "Top", 0), 1);

  // The relaunch then reads the file's; the store's failure is logged once,
  // without the password.
  EXPECT_EQ(Store.StoredPassword(), std::nullopt);
  EXPECT_EQ(Store.StoredPassword(), std::nullopt);
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_THAT(Log[0], HasSubstr("no secret service on this session"));
  EXPECT_THAT(Log[0], Not(HasSubstr("n3w!")));
}

TEST_F(PasswordStoreTest, ASettingsFileWithAPasswordOthersCanReadIsMadePrivate) {
  // A mode changes, with one log line, when the file holds a password that group or others can
  // read: 0644 and 0660 both become 0600. A file already at 0600, or one without a password, keeps
  // its mode and logs nothing.
  struct {
    const char* Contents;
    mode_t Before, After;
    size_t LogLines;
  } const Cases[] = {
      {"[Relaunch]\nPassword=marmot\n", 0644, 0600, 1},
      {"[Relaunch]\nPassword=marmot\n", 0660, 0600, 1},
      {"[Relaunch]\nPassword=marmot\n", 0600, 0600, 0},
      {"[Relaunch]\nDelaySeconds=5\n", 0644, 0644, 0}, // nothing secret in it
  };
  for (const auto& C : Cases) {
    // The cases share one Store and one Log, so lines from the case before would spoil the count.
    Log.clear();
    test::WriteFile(File(), C.Contents);
    ASSERT_EQ(chmod(File().c_str(), C.Before), 0);
    Store.ProtectSettingsFile();
    EXPECT_EQ(ModeOf(File()), C.After) << C.Contents << std::oct << C.Before;
    ASSERT_EQ(Log.size(), C.LogLines);
    if (C.LogLines) {
      EXPECT_THAT(Log[0], AllOf(HasSubstr(File()), Not(HasSubstr("marmot"))));
    }
  }
}

TEST_F(PasswordStoreTest, WithNoStoreRunningTheMessageSaysSoAndWhereThePasswordWent) {
  Secrets.Running = false;
  std::string Said;
  EXPECT_EQ(Store.Save("n3w!", Said), TPasswordStore::TPlace::SettingsFile);
  EXPECT_EQ(Said, "No Secret Service or KWallet is running; the password goes into " + File() +
                      " (readable by you only)");
  EXPECT_EQ(ModeOf(File()), 0600u);
}

// With no session bus, the desktop's store says at once that none runs,
// rather than hanging, writing a plain file or saying "Unknown error".
TEST(KeychainStore, WithoutADesktopSessionNoStoreRuns) {
  const QByteArray Saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  // No socket exists at this path, so connecting to the bus fails.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvo-test-bus");
  TKeychainStore Store(5000);
  std::string Secret, Why;
  EXPECT_EQ(Store.Read(Secret, Why), TSecretStore::TStatus::NoService);
  EXPECT_EQ(Why, "No Secret Service or KWallet is running");
  EXPECT_EQ(Store.Write("x", Why), TSecretStore::TStatus::NoService);
  // The environment belongs to the whole process, so the old value goes back for later tests.
  qputenv("DBUS_SESSION_BUS_ADDRESS", Saved);
}

// A bus of our own: a store is found when it runs or can be started on
// demand, and not otherwise.
TEST(KeychainStore, TheSessionBusTellsWhetherAStoreRuns) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "dbus-daemon is not installed";
  test::TTempDir Dir;
  // Writes a bus configuration whose socket lies in the test directory. Services can be started on
  // demand only if a servicedir is named, so leaving it out also hides those installed on the
  // machine.
  const auto Config = [&](bool WithService) {
    std::string Xml = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                      "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                      "busconfig.dtd\">\n<busconfig><type>session</type><listen>unix:dir=" +
                      Dir.Path().string() + "</listen>";
    if (WithService)
      Xml += "<servicedir>" + (Dir / "services") + "</servicedir>";
    Xml += "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    test::WriteFile(Dir / "bus.conf", Xml);
  };
  // The program would exit at once with failure, but it need not run: being startable under this
  // name is enough for ServiceOnBus to say yes.
  test::WriteFile(Dir / "services/org.freedesktop.secrets.service",
                  "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/false\n");
  for (const bool WithService : {false, true}) {
    Config(WithService);
    test::TChildProcess Daemon({"/usr/bin/dbus-daemon", "--nofork", "--print-address=1",
                                "--config-file=" + (Dir / "bus.conf")},
                               {}, Dir.Path());
    // The daemon picks its own socket name, so the address it prints is the only way to reach it;
    // waiting for that line also waits for the start.
    const std::optional<std::string> Address = Daemon.ReadLine(std::chrono::seconds(30));
    ASSERT_TRUE(Address) << "dbus-daemon did not start";
    EXPECT_EQ(TKeychainStore::ServiceOnBus(*Address), WithService);
    // The rest needs the bus without a startable service, so that only the registered name can
    // change the answer.
    if (WithService)
      continue;
    // A store that has taken its name on the bus.
    QDBusConnection Store = QDBusConnection::connectToBus(QString::fromStdString(*Address),
                                                          QStringLiteral("kelvo-test-store"));
    ASSERT_TRUE(Store.isConnected());
    ASSERT_TRUE(Store.registerService(QStringLiteral("org.kde.kwalletd5")));
    EXPECT_TRUE(TKeychainStore::ServiceOnBus(*Address));
    // Qt keeps connections by name, so this one is dropped before the round ends.
    QDBusConnection::disconnectFromBus(QStringLiteral("kelvo-test-store"));
  }
}

using TGamePasswordTest = test::TWindowTest;

// Types Password into the password dialog once it shows, then accepts the
// message that follows; the dialog's echo mode is recorded.
void AnswerPasswordDialog(const QString& Password, QLineEdit::EchoMode& Echo, QString& Message) {
  // The dialog blocks the caller in its own event loop, and this timer fires inside that loop.
  // Echo and Message are held by reference and must outlive the click that follows.
  QTimer::singleShot(0, [=, &Echo, &Message] {
    auto* Dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!Dialog) {
      ADD_FAILURE() << "no password dialog";
      return;
    }
    Echo = Dialog->textEchoMode();
    Dialog->setTextValue(Password);
    // Armed before the dialog is accepted, since the message box then blocks in a loop of its own.
    // If no box appears, Message stays empty and the callers' text checks fail.
    QTimer::singleShot(0, [&Message] {
      if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Message = Box->text();
        Box->accept();
      }
    });
    Dialog->accept();
  });
}

TEST_F(TGamePasswordTest, TheFilePageButtonSavesThePasswordWhereTheRelaunchFindsIt) {
  TfrmMain& W = Create("[Main]\nTop=1\n");
  auto Fake = std::make_unique<TFakeSecretStore>();
  // Set before the window takes ownership of the fake, and it forces the fallback to the settings
  // file.
  Fake->Available = false;
  W.UseSecretStore(std::move(Fake));

  // Starts as Normal, so finding Password afterwards proves that the dialog was reached and hides
  // what is typed.
  QLineEdit::EchoMode Echo = QLineEdit::Normal;
  QString Message;
  AnswerPasswordDialog(QStringLiteral("Tr0ub4dor&3"), Echo, Message);
  W.FilePage->btnGamePassword->click();

  EXPECT_EQ(Echo, QLineEdit::Password);
  EXPECT_EQ(W.Core().Relaunch.SettingsPassword, "Tr0ub4dor&3");
  EXPECT_EQ(TIniFile(SettingsFile()).ReadString("Relaunch", "Password", ""), "Tr0ub4dor&3");
  EXPECT_EQ(ModeOf(SettingsFile()), 0600u);
  EXPECT_THAT(Message.toStdString(),
              AllOf(HasSubstr("settings file"), Not(HasSubstr("Tr0ub4dor"))));
  for (const std::string& Line : LogLines())
    EXPECT_THAT(Line, Not(HasSubstr("Tr0ub4dor")));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TGamePasswordTest, APasswordTheKeyboardCannotTypeIsNotSaved) {
  TfrmMain& W = Create("[Main]\nTop=1\n");
  // This store is available, so the refusal must come from the password itself.
  W.UseSecretStore(std::make_unique<TFakeSecretStore>());
  QLineEdit::EchoMode Echo = QLineEdit::Normal;
  QString Message;
  AnswerPasswordDialog(QStringLiteral("caf\u00e9\u20ac"), Echo, Message);
  W.FilePage->btnGamePassword->click();
  EXPECT_THAT(Message.toStdString(), HasSubstr("not saved"));
  // A refused password must neither replace the one in use nor reach the settings file.
  EXPECT_EQ(W.Core().Relaunch.SettingsPassword, "marmoset");
  EXPECT_FALSE(TIniFile(SettingsFile()).ValueExists("Relaunch", "Password"));
}

} // namespace
} // namespace kelvo
