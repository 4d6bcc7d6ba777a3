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
// missing) and keeps every other byte of the file as it was, a UTF-8 byte
// order mark included. A file saved as UTF-16 is neither read nor written:
// its first use fails with an error naming it. Problem() tells, before any
// use, why a file that is there cannot be used, for a caller that goes on
// without it.
//
// Several programs may write one file (two windows, or the window and
// kelvo-stats on Items.ini): each write takes an advisory lock on a lock file
// beside the file, reads the file afresh under it, applies its changes to
// what it found and replaces the file through a temporary file in the same
// folder, so nobody's values are lost and a crash or a full disk never
// leaves a half-written file. Temporary files of ours that an interrupted
// write left behind are removed by the next write, which holds the lock.
//
// The file is read once, by the constructor; a missing or unreadable file
// reads as empty. Writes go through to disk at once (or, between BeginUpdate
// and UpdateFile, all together) and update what later reads of the same
// object see.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvo {

class TIniFile final {
public:
  explicit TIniFile(std::string FileName);

  const std::string& FileName() const { return FFileName; }
  // Why the file, which is there, could not be read when it was last read
  // ("it is saved as UTF-16; ...", "it is a folder", "it is not a regular
  // file" for a FIFO or a device, which is never opened, or the system's
  // reason); "" when it was read or is missing.
  const std::string& Problem() const { return FProblem; }

  // Throw KelvoError naming the file when it is saved as UTF-16.
  std::string ReadString(std::string_view Section, std::string_view Key,
                         std::string_view Default) const;
  int32_t ReadInteger(std::string_view Section, std::string_view Key, int32_t Default) const;
  bool ValueExists(std::string_view Section, std::string_view Key) const;

  // Throws KelvoError("Unable to write to " + FileName + ": " + reason) when
  // the file cannot be written (the old file is then unchanged, and so is
  // what this object reads), before touching the file when the section, key
  // or value cannot be stored (see IsStorableKey, IsStorableValue), and when
  // the file's owner made it read-only.
  void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
  void WriteInteger(std::string_view Section, std::string_view Key, int32_t Value);
  // As WriteString, for a secret: the file that holds it is made readable
  // and writable by its owner only, in the same replacement, so the value is
  // never on disk in a file others can read.
  void WritePrivateString(std::string_view Section, std::string_view Key, std::string_view Value);
  // Removes the key from every section of that name; nothing is written when
  // the file has no such key. Errors as WriteString.
  void DeleteKey(std::string_view Section, std::string_view Key);

  // Holds the writes that follow until UpdateFile, which writes them all in
  // one replacement of the file: a save of several keys is never seen, or
  // interrupted, half done. Reads see held writes at once.
  void BeginUpdate();
  // Writes the held writes and ends holding; errors as WriteString, after
  // which the held writes are dropped and reads see the file as it was.
  void UpdateFile();

  // True when the file on disk is no longer the one this object last read or
  // wrote (another program changed, replaced, created or deleted it), or
  // when that cannot be told.
  bool ChangedOnDisk() const;
  // How many files all INI objects of this program have written so far.
  static uint64_t WritesInProgram();

  // A key the format can hold so that it reads back as itself: not empty
  // after trimming, no line break, no "=", not beginning with "[" or ";".
  static bool IsStorableKey(std::string_view Key);
  // A value without line breaks.
  static bool IsStorableValue(std::string_view Value);

  enum class TState { Missing, Read, Unreadable, Utf16 };
  // The file's identity: device, inode, size, modification and change times.
  struct TIdentity {
    bool Exists = false;
    uint64_t Dev = 0, Ino = 0;
    int64_t Size = 0, MSec = 0, MNsec = 0, CSec = 0, CNsec = 0;
    bool operator==(const TIdentity&) const = default;
  };
  // The lines of a file (each with its own line end, if any) and a lookup
  // index over them, built on first use: a file of thousands of keys is not
  // scanned line by line for every lookup.
  struct TText {
    std::vector<std::string> Lines;
    bool Bom = false; // began with a UTF-8 byte order mark, kept on writing
    size_t FindSection(std::string_view Section) const;
    size_t FindKey(std::string_view Section, std::string_view Key) const;
    void Apply(std::string_view Section, std::string_view Key, std::string_view Value);
    // The lines of the key in every section of that name, in file order.
    std::vector<size_t> KeyLines(std::string_view Section, std::string_view Key) const;
    void Remove(std::string_view Section, std::string_view Key);

  private:
    void Index() const;
    mutable bool FIndexed = false;
    mutable std::unordered_map<std::string, size_t> FSections, FKeys;
    mutable std::string FLookup;
  };

private:
  struct TWrite {
    std::string Section, Key, Value;
    enum class TKind { Set, SetPrivate, Remove } Kind = TKind::Set;
    void ApplyTo(TText& Text) const;
  };
  void Write(TWrite W);
  void CheckReadable() const;
  // Takes the lock, reads the file afresh, applies Writes and replaces it.
  void Commit(const std::vector<TWrite>& Writes);

  std::string FFileName;
  TText FText;
  TState FState = TState::Missing;
  std::string FProblem;
  std::optional<TIdentity> FIdentity; // none: unknown, counts as changed
  bool FHolding = false;
  std::vector<TWrite> FHeld;
  TText FBeforeHolding;
};

// One INI file that is read again only when it has changed on disk, for a
// file consulted on every new record of a long log. Whether it changed is
// asked (one stat call, which costs more than the lookup) at most once per
// RecheckAfter, and after every write any INI object of this program made:
// edits by other programs are seen within RecheckAfter, our own at once.
class TIniFileCache final {
public:
  // Milliseconds of a monotonic clock; the default is the steady clock.
  using TNow = std::function<int64_t()>;
  explicit TIniFileCache(int64_t RecheckAfterMs = 1000, TNow Now = {});

  // The file as it stands now.
  const TIniFile& Read(const std::string& FileName);
  // As TIniFile::WriteString: locked, on the file as it stands on disk.
  void WriteString(const std::string& FileName, std::string_view Section, std::string_view Key,
                   std::string_view Value);
  void WriteInteger(const std::string& FileName, std::string_view Section, std::string_view Key,
                    int32_t Value);

private:
  TIniFile& Fresh(const std::string& FileName);
  std::optional<TIniFile> FFile;
  int64_t FRecheckAfter;
  TNow FNow;
  int64_t FCheckedAt = 0;
  uint64_t FWritesSeen = 0;
};

} // namespace kelvo
