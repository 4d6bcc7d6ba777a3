#pragma once
// Where the game's account password is kept: the relaunch types it at the
// login screen. The desktop's secret store holds it when there is one; else
// the settings file does ([Relaunch] Password), readable by its owner only.
// The password is never written to the debug log, an error or a message.
#include <functional>
#include <optional>
#include <string>

namespace kelvo {

// A store of one secret, so that the password store's choices run in tests
// without a desktop session.
class TSecretStore {
public:
  // NoService: no secret store runs on this desktop (Why says so);
  // Unavailable: there is one, and Why says why it failed (access refused,
  // no answer in time...).
  enum class TStatus { Ok, NotFound, Unavailable, NoService };
  virtual ~TSecretStore() = default;
  virtual TStatus Read(std::string& Secret, std::string& Why) = 0;
  virtual TStatus Write(const std::string& Secret, std::string& Why) = 0;
  virtual TStatus Remove(std::string& Why) = 0;
  // How long a request may wait for the store.
  virtual void SetTimeoutMs(int TimeoutMs) { (void)TimeoutMs; }
};

// The desktop's secret store through QtKeychain (the Secret Service of
// GNOME Keyring or KeePassXC, or KWallet). Never falls back to a plain file.
// A request runs Qt's events other than user input while it waits, at most
// TimeoutMs: an unlock prompt nobody answers must not hold a relaunch.
class TKeychainStore final : public TSecretStore {
public:
  static constexpr const char* Service = "org.kelvo.Kelvo";
  static constexpr const char* Key = "game account password";
  explicit TKeychainStore(int TimeoutMs) : FTimeoutMs(TimeoutMs) {}
  TStatus Read(std::string& Secret, std::string& Why) override;
  TStatus Write(const std::string& Secret, std::string& Why) override;
  TStatus Remove(std::string& Why) override;
  void SetTimeoutMs(int TimeoutMs) override { FTimeoutMs = TimeoutMs; }

  // What a failed request says when no store runs on the desktop.
  static constexpr const char* NoServiceText = "No Secret Service or KWallet is running";
  // Whether a Secret Service (GNOME Keyring, KeePassXC...) or KWallet runs on
  // the session bus at BusAddress ("" for the user's session bus), or would
  // be started on demand by it.
  static bool ServiceOnBus(const std::string& BusAddress = "");

private:
  int FTimeoutMs;
};

class TPasswordStore final {
public:
  using TLog = std::function<void(const std::string&)>;
  // Secrets must outlive the store.
  TPasswordStore(TSecretStore& Secrets, std::string SettingsFile, TLog Log);

  // The password in the secret store; none when it holds none or cannot be
  // reached (the first such failure is logged), and the settings file's is
  // used.
  std::optional<std::string> StoredPassword();

  enum class TPlace { SecretStore, SettingsFile };
  // Keeps Password in the secret store, and then removes any copy from the
  // settings file; when the store cannot take it, in the settings file, made
  // owner-only in the same write. Said is the sentence for the player: where
  // the password went and, for the settings file, why the store was not used.
  // Throws KelvoError when the settings file cannot be written.
  TPlace Save(const std::string& Password, std::string& Said);

  // A settings file that holds a password and that others may read is made
  // readable by its owner only, with one line in the log.
  void ProtectSettingsFile();

private:
  TSecretStore& FSecrets;
  std::string FSettingsFile;
  TLog FLog;
  bool FWarned = false;
};

} // namespace kelvo
