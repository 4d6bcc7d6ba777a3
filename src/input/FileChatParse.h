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
  // "Cannot open file %s: <reason>", opens and Resets.
  void OpenLog(const std::string& FileName);
  // The statistics stay as they are.
  void CloseLog();
  // Also rewinds the open file and drops what its reader holds.
  void Reset() override;
  bool AtEnd();
  // Reads one line (possibly "") and parses it; nothing without a file.
  void ParseNextLine() {
    if (LogStream)
      ParseReadLine(ReadNextLine());
  }
  // The two halves of ParseNextLine, for a caller that looks at a line
  // before it is parsed. ReadNextLine's text stays valid until the next read
  // and is "" without a file; LineEnded says whether it was a whole line.
  std::string_view ReadNextLine();
  void ParseReadLine(std::string_view Text) { ParseStoredLine(Text); }
  bool LineEnded() const { return FLineEnded; }
  // Up to MaxBytes of the open file's end as it is now ("" without a file),
  // read without disturbing the lines being read.
  std::string LogTail(int32_t MaxBytes) const;
  // 0 without a file.
  int64_t LogPosition() const;
  int64_t LogSize() const;
  // Only text appended from now on is parsed. REQUIRES: an open file.
  void SeekToEnd();

  // The number of the line being parsed (while its events run) or last
  // parsed: lines the reader handed out ended by their CR, empty ones
  // included. Counted from the file's first line after OpenLog, Reset and a
  // restart by CheckLogFile; after SeekToEnd only the lines read since.
  int64_t LineNumber() const { return FLineNumber; }
  bool LineNumberFromStart() const { return FFromStart; }
  // "line N", or "line N read since following began" after SeekToEnd.
  std::string LinePlace() const;
  // Once per opened file, when the bytes read from it hold an LF and not a
  // single CR: the text that says why no line was found; "" otherwise.
  std::string TakeLineEndWarning();

  enum class TLogChange { None, Truncated, Replaced };
  // Called at the start of each follow tick, so following survives the game
  // cutting its log or starting a new one under the same name. Replaced: the
  // name now belongs to another file; the complete lines left unread in the
  // old one are parsed first, then the new one is opened and read from its
  // start. Truncated: the open file became shorter than the read position,
  // or the bytes just before it are not the ones read there (the file was
  // rewritten and may have grown past the position again); the position
  // goes back to 0. Either way the unread buffer and any unfinished line of
  // the old content are dropped; the statistics are kept. None when nothing
  // is open, nothing changed, or the name is gone or cannot be opened for
  // now (the old file stays open until a new one can be).
  TLogChange CheckLogFile();

  std::string LogFileName;

private:
  void RestartLineCount(bool FromStart);

  std::unique_ptr<TLinedFileStream> LogStream;
  int64_t FLineNumber = 0;
  bool FFromStart = true;
  bool FLineEnded = false;
};

} // namespace kelvo
