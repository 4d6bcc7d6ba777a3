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
  enum class TStatus { Ok, NotFound, Unavailable };
  virtual ~TSecretStore() = default;
  // Unavailable: Why says why (no store on this desktop, access refused...).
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
  // owner-only in the same write. WhyNotStore tells why the store was not
  // used. Throws KelvoError when the settings file cannot be written.
  TPlace Save(const std::string& Password, std::string& WhyNotStore);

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
