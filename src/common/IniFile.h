#pragma once
// INI profile files with the semantics of the Windows profile functions that
// the settings file, the style profiles, Items.ini and maps/maps.ini were
// written for:
//  - section and key names match without regard to case (Latin-1 folding),
//    the first matching section and the first matching key in it win;
//  - string values are read up to 2047 characters, blanks around names and
//    values are ignored, and a value in matching quotes loses them;
//  - integers are decimal or hexadecimal after "0x", "0X" or "$"; anything
//    missing or unreadable gives the caller's default.
// Writing changes only the line of the key (or adds it, and the section when
// missing) and keeps every other byte of the file as it was. Each write goes
// to a temporary file in the same folder that is then renamed over the old
// file, so a crash or a full disk never leaves a half-written file.
//
// The file is read once, by the constructor; a missing or unreadable file
// reads as empty. Writes go through to disk at once and update what later
// reads of the same object see.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

class TIniFile final {
public:
  explicit TIniFile(std::string FileName);

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(std::string_view Section, std::string_view Key,
                         std::string_view Default) const;
  int32_t ReadInteger(std::string_view Section, std::string_view Key, int32_t Default) const;
  bool ValueExists(std::string_view Section, std::string_view Key) const;

  // Throws KelvoError("Unable to write to " + FileName) when the file cannot be
  // written (the old file is then unchanged), and a KelvoError naming the
  // file before touching it when the section, key or value cannot be stored
  // (see IsStorableKey, IsStorableValue).
  void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
  void WriteInteger(std::string_view Section, std::string_view Key, int32_t Value);

  // A key the format can hold so that it reads back as itself: not empty
  // after trimming, no line break, no "=", not beginning with "[" or ";".
  static bool IsStorableKey(std::string_view Key);
  // A value without line breaks.
  static bool IsStorableValue(std::string_view Value);

private:
  std::string FFileName;
  std::vector<std::string> FLines; // each with its own line end, if any
  // The file exists but could not be read: writing would replace content
  // that was never seen, so writes are refused.
  bool FUnreadable = false;
};

// One INI file that is read again only when it has changed on disk, for a
// file consulted on every new record of a long log. Every access checks the
// file's identity (device, inode, size, modification and change times) with
// one stat call, so edits by other programs are still seen; a failed stat
// always reads the file again.
class TIniFileCache final {
public:
  // The file as it stands now.
  const TIniFile& Read(const std::string& FileName);
  // As TIniFile::WriteString on the file as it stands now.
  void WriteString(const std::string& FileName, std::string_view Section, std::string_view Key,
                   std::string_view Value);
  void WriteInteger(const std::string& FileName, std::string_view Section, std::string_view Key,
                    int32_t Value);

private:
  struct TIdentity {
    bool Exists = false;
    uint64_t Dev = 0, Ino = 0;
    int64_t Size = 0, MSec = 0, MNsec = 0, CSec = 0, CNsec = 0;
    bool operator==(const TIdentity&) const = default;
  };
  // False when the file could not be examined.
  static bool Identify(const std::string& FileName, TIdentity& Id);
  TIniFile& Fresh(const std::string& FileName);

  std::optional<TIniFile> FFile;
  std::optional<TIdentity> FIdentity; // none: read again on the next access
};

} // namespace kelvo
