/*
 * Keeps one password in the desktop's secret store and uses the settings file when that store
 * fails. TKeychainStore turns each request into a QtKeychain job, RunJob waits for it in a local
 * event loop, and Outcome reduces the result to a status with a reason. TPasswordStore decides by
 * that status alone, so another TSecretStore can take the keychain's place. Because the wait runs
 * other Qt events, timers and slots of the program may run before Read, Write or Remove returns.
 */
#include "ui/PasswordStore.h"

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/KelvoError.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace kelvo {

namespace {

constexpr const char* Section = "Relaunch";
constexpr const char* PasswordKey = "Password";

// Shared between the waiting code and the job's slot. Done must be looked at before Error, because
// a job that timed out still shows the initial NoError.
struct TJobResult {
  bool Done = false;
  QKeychain::Error Error = QKeychain::NoError;
  QString ErrorText;
  QString Text;
};

// Runs a QtKeychain job to its end or the time-out. The job deletes itself
// when it finishes, also after we have stopped waiting for it.
template <typename TJob> std::shared_ptr<TJobResult> RunJob(TJob* Job, int TimeoutMs) {
  auto Result = std::make_shared<TJobResult>();
  QEventLoop Loop;
  // Loop is the connection's context object, so the connection ends with it and the slot cannot
  // call quit on a loop that is gone.
  QObject::connect(Job, &QKeychain::Job::finished, &Loop, [Result, &Loop](QKeychain::Job* J) {
    Result->Done = true;
    Result->Error = J->error();
    Result->ErrorText = J->errorString();
    if (auto* Read = qobject_cast<QKeychain::ReadPasswordJob*>(J))
      Result->Text = Read->textData();
    Loop.quit();
  });
  // The loop is the context here too: a timer still pending when RunJob returns does nothing.
  QTimer::singleShot(TimeoutMs, &Loop, &QEventLoop::quit);
  Job->setAutoDelete(true);
  Job->start();
  // A job may finish inside start; its quit would then come before exec and be lost, and the loop
  // would run on until the time-out.
  if (!Result->Done)
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
  // Stop listening: the job may still finish after the loop is gone.
  QObject::disconnect(Job, nullptr, &Loop, nullptr);
  return Result;
}

// Plain answers return before the bus is asked, so the probe runs only after a failure. It comes
// before the time-out check, so a request that hung because there is no store counts as NoService,
// not as Unavailable. Why is filled only for these two.
TSecretStore::TStatus Outcome(const TJobResult& R, int TimeoutMs, std::string& Why) {
  if (R.Done && (R.Error == QKeychain::NoError || R.Error == QKeychain::EntryNotFound))
    return R.Error == QKeychain::NoError ? TSecretStore::TStatus::Ok
                                         : TSecretStore::TStatus::NotFound;
  // QtKeychain's own text for this case says little ("Unknown error"): the
  // bus tells whether there is a store at all.
  if (!TKeychainStore::ServiceOnBus()) {
    Why = TKeychainStore::NoServiceText;
    return TSecretStore::TStatus::NoService;
  }
  if (!R.Done) {
    Why = "the secret store did not answer within " + std::to_string(TimeoutMs / 1000) + " s";
    return TSecretStore::TStatus::Unavailable;
  }
  if (R.Error == QKeychain::NoError)
    return TSecretStore::TStatus::Ok;
  if (R.Error == QKeychain::EntryNotFound)
    return TSecretStore::TStatus::NotFound;
  Why = R.ErrorText.toStdString();
  if (Why.empty())
    Why = "the secret store refused the request";
  return TSecretStore::TStatus::Unavailable;
}

} // namespace

bool TKeychainStore::ServiceOnBus(const std::string& BusAddress) {
  // A given address gets a private connection under its own name, which is closed below; the
  // shared session bus is left open for its other users.
  const QDBusConnection Bus =
      BusAddress.empty()
          ? QDBusConnection::sessionBus()
          : QDBusConnection::connectToBus(QString::fromStdString(BusAddress),
                                          QStringLiteral("kelvo-secret-service-probe"));
  if (!Bus.isConnected())
    return false;
  const QStringList Names = {
      QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
      QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd")};
  QDBusConnectionInterface* Interface = Bus.interface();
  bool Found = false;
  if (Interface) {
    for (const QString& Name : Names)
      Found = Found || Interface->isServiceRegistered(Name).value();
    // A service that is not running yet may still be started by the bus on first use, so a name in
    // this list counts as found as well.
    const QDBusReply<QStringList> Activatable =
        Interface->call(QStringLiteral("ListActivatableNames"));
    for (const QString& Name : Names)
      Found = Found || (Activatable.isValid() && Activatable.value().contains(Name));
  }
  if (!BusAddress.empty())
    QDBusConnection::disconnectFromBus(QStringLiteral("kelvo-secret-service-probe"));
  return Found;
}

TSecretStore::TStatus TKeychainStore::Read(std::string& Secret, std::string& Why) {
  auto* Job = new QKeychain::ReadPasswordJob(QString::fromLatin1(Service));
  Job->setInsecureFallback(false);
  Job->setKey(QString::fromLatin1(Key));
  const auto R = RunJob(Job, FTimeoutMs);
  const TStatus Status = Outcome(*R, FTimeoutMs, Why);
  // Secret is left untouched unless the status is Ok, so a caller must look at the status first.
  if (Status == TStatus::Ok)
    Secret = R->Text.toLatin1().toStdString();
  return Status;
}

TSecretStore::TStatus TKeychainStore::Write(const std::string& Secret, std::string& Why) {
  auto* Job = new QKeychain::WritePasswordJob(QString::fromLatin1(Service));
  Job->setInsecureFallback(false);
  Job->setKey(QString::fromLatin1(Key));
  // Latin-1 maps each byte to one character and Read maps it back: byte 0xE9 is stored as U+00E9
  // and returns as 0xE9. The explicit size keeps a zero byte from cutting the text.
  Job->setTextData(QString::fromLatin1(Secret.data(), static_cast<qsizetype>(Secret.size())));
  return Outcome(*RunJob(Job, FTimeoutMs), FTimeoutMs, Why);
}

// An entry that does not exist gives NotFound, with no reason in Why.
TSecretStore::TStatus TKeychainStore::Remove(std::string& Why) {
  auto* Job = new QKeychain::DeletePasswordJob(QString::fromLatin1(Service));
  Job->setInsecureFallback(false);
  Job->setKey(QString::fromLatin1(Key));
  return Outcome(*RunJob(Job, FTimeoutMs), FTimeoutMs, Why);
}

TPasswordStore::TPasswordStore(TSecretStore& Secrets, std::string SettingsFile, TLog Log)
    : FSecrets(Secrets), FSettingsFile(std::move(SettingsFile)), FLog(std::move(Log)) {}

// FWarned is shared by both kinds of failure and never reset, so one line is logged even if
// NoService later turns into Unavailable. An empty store is no failure and logs nothing.
std::optional<std::string> TPasswordStore::StoredPassword() {
  std::string Secret, Why;
  switch (FSecrets.Read(Secret, Why)) {
  case TSecretStore::TStatus::Ok:
    return Secret;
  case TSecretStore::TStatus::NotFound:
    return std::nullopt;
  case TSecretStore::TStatus::NoService:
    if (!FWarned && FLog)
      FLog("Game password: " + Why + "; the settings file's password is used");
    FWarned = true;
    return std::nullopt;
  case TSecretStore::TStatus::Unavailable:
    if (!FWarned && FLog)
      FLog("Game password: the desktop's secret store cannot be read (" + Why +
           "); the settings file's password is used");
    FWarned = true;
    return std::nullopt;
  }
  return std::nullopt;
}

TPasswordStore::TPlace TPasswordStore::Save(const std::string& Password, std::string& Said) {
  TIniFile Ini(FSettingsFile);
  std::string Why;
  // The secret store is tried first, and the file's copy is deleted only after it reported Ok;
  // deleting earlier could lose the password when the write fails.
  const TSecretStore::TStatus Status = FSecrets.Write(Password, Why);
  if (Status == TSecretStore::TStatus::Ok) {
    // The store now holds it: no copy stays in a file.
    Ini.DeleteKey(Section, PasswordKey);
    Said = "Game password saved in the desktop's secret store";
    return TPlace::SecretStore;
  }
  Ini.WritePrivateString(Section, PasswordKey, Password);
  Said = Status == TSecretStore::TStatus::NoService
             ? Why + "; the password goes into " + FSettingsFile + " (readable by you only)"
             : "Game password saved in the settings file " + FSettingsFile +
                   ", which only you can read; the desktop's secret store cannot be used: " + Why;
  return TPlace::SettingsFile;
}

void TPasswordStore::ProtectSettingsFile() {
  struct stat St;
  // 077 selects the rights of group and others: 0644 leaves 044 and goes on, 0600 leaves 0 and is
  // done. A file that does not exist needs nothing either.
  if (stat(FSettingsFile.c_str(), &St) != 0 || (St.st_mode & 077) == 0)
    return;
  try {
    // A file without a password keeps its rights as they are.
    if (!TIniFile(FSettingsFile).ValueExists(Section, PasswordKey))
      return;
  } catch (const KelvoError&) {
    return; // a file that cannot be read is reported where the settings are read
  }
  // The mask only takes rights away, the owner's stay: 0644 becomes 0600.
  if (chmod(FSettingsFile.c_str(), St.st_mode & 0700) != 0) {
    if (FLog)
      FLog("The settings file " + FSettingsFile +
           " holds the game password and others may read it; it could not be made private: " +
           SystemReason(errno));
    return;
  }
  if (FLog)
    FLog("The settings file " + FSettingsFile +
         " holds the game password: it is now readable by its owner only");
}

} // namespace kelvo
