#pragma once
// The chat line parser bound to one chat log file: opens it for shared
// reading (the game goes on appending), hands its lines to ParseLine one at a
// time and answers where in the file it is. The loops that drive it (parse
// the whole file, or read what is new on each tick) belong to the caller.
#include "chatparse/ChatParse.h"
#include "input/LinedFileStream.h"

#include <memory>
#include <string>

namespace kelvo {

class TDAOCFileChatParser final : public TDAOCChatParser {
public:
  explicit TDAOCFileChatParser(TClock& Clock) : TDAOCChatParser(Clock) {}

  // Nothing when FileName is the open file's name (also both empty);
  // otherwise closes, fails with "Filename is blank" for an empty name or
  // "Cannot open file %s", opens and Resets.
  void OpenLog(const std::string& FileName);
  // The statistics stay as they are.
  void CloseLog();
  // Also rewinds the open file; the reader's buffered bytes are kept.
  void Reset() override;
  bool AtEnd();
  // Reads one line (possibly "") and parses it; nothing without a file.
  void ParseNextLine();
  // 0 without a file. Throw KelvoError("Range check error") at 2 GiB or more.
  int32_t LogPosition() const;
  int32_t LogSize() const;
  // Only text appended from now on is parsed. REQUIRES: an open file.
  void SeekToEnd();

  enum class TLogChange { None, Truncated, Replaced };
  // Called at the start of each follow tick, so following survives the game
  // cutting its log or starting a new one under the same name. Replaced: the
  // name now belongs to another file, which is opened and read from its
  // start. Truncated: the open file became shorter than the read position,
  // which goes back to 0. Either way the unread buffer and any unfinished
  // line of the old content are dropped; the statistics are kept. None when
  // nothing is open, nothing changed, or the name is gone or cannot be opened
  // for now (the old file stays open until a new one can be).
  TLogChange CheckLogFile();

  std::string LogFileName;

private:
  std::unique_ptr<TLinedFileStream> LogStream;
};

} // namespace kelvo
