#include "ui/PasswordStore.h"

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/KelvoError.h"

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
  QObject::connect(Job, &QKeychain::Job::finished, &Loop, [Result, &Loop](QKeychain::Job* J) {
    Result->Done = true;
    Result->Error = J->error();
    Result->ErrorText = J->errorString();
    if (auto* Read = qobject_cast<QKeychain::ReadPasswordJob*>(J))
      Result->Text = Read->textData();
    Loop.quit();
  });
  QTimer::singleShot(TimeoutMs, &Loop, &QEventLoop::quit);
  Job->setAutoDelete(true);
  Job->start();
  if (!Result->Done)
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
  // Stop listening: the job may still finish after the loop is gone.
  QObject::disconnect(Job, nullptr, &Loop, nullptr);
  return Result;
}

TSecretStore::TStatus Outcome(const TJobResult& R, int TimeoutMs, std::string& Why) {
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

TSecretStore::TStatus TKeychainStore::Read(std::string& Secret, std::string& Why) {
  auto* Job = new QKeychain::ReadPasswordJob(QString::fromLatin1(Service));
  Job->setInsecureFallback(false);
  Job->setKey(QString::fromLatin1(Key));
  const auto R = RunJob(Job, FTimeoutMs);
  const TStatus Status = Outcome(*R, FTimeoutMs, Why);
  if (Status == TStatus::Ok)
    Secret = R->Text.toLatin1().toStdString();
  return Status;
}

TSecretStore::TStatus TKeychainStore::Write(const std::string& Secret, std::string& Why) {
  auto* Job = new QKeychain::WritePasswordJob(QString::fromLatin1(Service));
  Job->setInsecureFallback(false);
  Job->setKey(QString::fromLatin1(Key));
  Job->setTextData(QString::fromLatin1(Secret.data(), static_cast<qsizetype>(Secret.size())));
  return Outcome(*RunJob(Job, FTimeoutMs), FTimeoutMs, Why);
}

TSecretStore::TStatus TKeychainStore::Remove(std::string& Why) {
  auto* Job = new QKeychain::DeletePasswordJob(QString::fromLatin1(Service));
  Job->setInsecureFallback(false);
  Job->setKey(QString::fromLatin1(Key));
  return Outcome(*RunJob(Job, FTimeoutMs), FTimeoutMs, Why);
}

TPasswordStore::TPasswordStore(TSecretStore& Secrets, std::string SettingsFile, TLog Log)
    : FSecrets(Secrets), FSettingsFile(std::move(SettingsFile)), FLog(std::move(Log)) {}

std::optional<std::string> TPasswordStore::StoredPassword() {
  std::string Secret, Why;
  switch (FSecrets.Read(Secret, Why)) {
  case TSecretStore::TStatus::Ok:
    return Secret;
  case TSecretStore::TStatus::NotFound:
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

TPasswordStore::TPlace TPasswordStore::Save(const std::string& Password, std::string& WhyNotStore) {
  TIniFile Ini(FSettingsFile);
  if (FSecrets.Write(Password, WhyNotStore) == TSecretStore::TStatus::Ok) {
    // The store now holds it: no copy stays in a file.
    Ini.DeleteKey(Section, PasswordKey);
    return TPlace::SecretStore;
  }
  Ini.WritePrivateString(Section, PasswordKey, Password);
  return TPlace::SettingsFile;
}

void TPasswordStore::ProtectSettingsFile() {
  struct stat St;
  if (stat(FSettingsFile.c_str(), &St) != 0 || (St.st_mode & 077) == 0)
    return;
  try {
    if (!TIniFile(FSettingsFile).ValueExists(Section, PasswordKey))
      return;
  } catch (const KelvoError&) {
    return; // a file that cannot be read is reported where the settings are read
  }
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
