#include "input/FileChatParse.h"

#include "common/KelvoError.h"

namespace kelvo {

void TDAOCFileChatParser::OpenLog(const std::string& FileName) {
  if (FileName == LogFileName)
    return;
  CloseLog();
  if (FileName.empty())
    throw KelvoError("Filename is blank");
  LogStream = std::make_unique<TLinedFileStream>(FileName);
  LogFileName = FileName;
  Reset();
}

void TDAOCFileChatParser::CloseLog() {
  LogStream.reset();
  LogFileName.clear();
}

void TDAOCFileChatParser::Reset() {
  TDAOCChatParser::Reset();
  // What the reader holds of the old pass (lines a cancelled parse did not
  // reach, an unfinished line of following) would be read again, or glued
  // to the file's first line.
  if (LogStream) {
    LogStream->SetPosition(0);
    LogStream->ResetBuffer();
  }
  RestartLineCount(true);
}

void TDAOCFileChatParser::RestartLineCount(bool FromStart) {
  FLineNumber = 0;
  FFromStart = FromStart;
}

bool TDAOCFileChatParser::AtEnd() {
  return !LogStream || LogStream->Eof();
}

std::string_view TDAOCFileChatParser::ReadNextLine() {
  FLineEnded = false;
  if (!LogStream) {
    Line.clear();
    return Line;
  }
  const std::string_view Text = LogStream->ReadLine(Line);
  FLineEnded = LogStream->LineEnded();
  if (FLineEnded)
    ++FLineNumber;
  return Text;
}

std::string TDAOCFileChatParser::LogTail(int32_t MaxBytes) const {
  return LogStream ? LogStream->ReadTail(MaxBytes) : std::string();
}

int64_t TDAOCFileChatParser::LogPosition() const {
  return LogStream ? LogStream->Position() : 0;
}

int64_t TDAOCFileChatParser::LogSize() const {
  return LogStream ? LogStream->Size() : 0;
}

void TDAOCFileChatParser::SeekToEnd() {
  if (!LogStream)
    throw KelvoError("No log file is open");
  LogStream->SetPosition(LogStream->Size());
  // The lines before the end were never read, so they cannot be counted.
  RestartLineCount(false);
}

std::string TDAOCFileChatParser::LinePlace() const {
  std::string Text = "line " + std::to_string(FLineNumber);
  if (!FFromStart)
    Text += " read since following began";
  return Text;
}

std::string TDAOCFileChatParser::TakeLineEndWarning() {
  if (!LogStream || !LogStream->TakeOnlyLfSeen())
    return "";
  return "No line of " + LogFileName +
         " ends with a carriage return; the game ends its lines with CR LF";
}

TDAOCFileChatParser::TLogChange TDAOCFileChatParser::CheckLogFile() {
  if (!LogStream)
    return TLogChange::None;
  if (LogStream->IsOtherFile(LogFileName)) {
    std::unique_ptr<TLinedFileStream> Next;
    try {
      Next = std::make_unique<TLinedFileStream>(LogFileName);
    } catch (const KelvoError&) {
      // Gone again or not readable yet: keep the old file until the next tick.
    }
    if (Next) {
      // The game may have written to the old file up to the moment it was
      // moved away; those lines are still there to read. An unfinished last
      // line is left: it is not glued to the new file's first line.
      const std::string Name = LogFileName;
      while (LogStream && !LogStream->Eof())
        ParseNextLine();
      if (LogFileName != Name)
        return TLogChange::None; // a handler closed or changed the log meanwhile
      // A fresh stream also brings a fresh line reader, so nothing of the old
      // file is carried over.
      LogStream = std::move(Next);
      RestartLineCount(true);
      return TLogChange::Replaced;
    }
  }
  LogStream->DropReadAhead(); // taken before this tick, maybe by a size query
  const int64_t Size = LogStream->Size();
  if (Size >= 0 && (Size < LogStream->Position() || LogStream->BytesBeforePositionChanged())) {
    LogStream->SetPosition(0);
    LogStream->ResetBuffer();
    RestartLineCount(true);
    return TLogChange::Truncated;
  }
  return TLogChange::None;
}

} // namespace kelvo
