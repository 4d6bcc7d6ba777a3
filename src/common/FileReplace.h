#pragma once
// Writing a file so that it is never seen half-written: the new content goes
// to a temporary file beside it, which is then renamed over it; and an
// advisory lock beside a file for writers of several programs. Temporary
// files of ours that an interrupted write left behind are removed by a later
// write: at once when that write holds the file's lock, else once they are a
// minute old.
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kelvo {

// Follows symbolic links so that a write replaces the file a link points to
// and the link itself survives. A dangling link resolves to the missing file.
// False when the links cannot be followed (a loop, an unreadable link).
bool ResolveLinks(std::string& Path);

// Writes Data to a temporary file beside Path and renames it over Path,
// keeping the old file's permissions (a new file gets 0644 less the umask)
// unless Mode is given.
// A file its owner made read-only is refused. REQUIRES: Path has no symbolic
// link left to follow (ResolveLinks). Returns "" on success, else why it
// failed.
std::string ReplaceFile(const std::string& Path, std::string_view Data,
                        std::optional<mode_t> Mode = std::nullopt);

class TWriteLock;

// As above, by a writer holding Lock, taken on Path: every writer of Path holds it
// while its temporary file exists, so any temporary of ours found now was
// left by a writer that died, and is removed whatever its age.
std::string ReplaceFile(const std::string& Path, std::string_view Data, std::optional<mode_t> Mode,
                        const TWriteLock& Lock);

// The process's file creation mask, read without changing it.
mode_t CurrentUmask();
// The system's text for an errno value.
std::string SystemReason(int Error);

// An exclusive advisory lock on "<folder>/.<name>.lock", held while alive.
class TWriteLock final {
public:
  explicit TWriteLock(const std::string& Path);
  ~TWriteLock();
  TWriteLock(const TWriteLock&) = delete;
  TWriteLock& operator=(const TWriteLock&) = delete;
  // Why the lock could not be taken; "" when it is held.
  const std::string& Error() const { return FError; }

private:
  int FFd = -1;
  std::string FError;
};

} // namespace kelvo
