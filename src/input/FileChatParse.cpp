#include "input/FileChatParse.h"

#include "common/KelvoError.h"

#include <limits>

namespace kelvo {

namespace {
int32_t CheckedInt32(int64_t V) {
  if (V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<int32_t>::max())
    throw KelvoError("Range check error");
  return static_cast<int32_t>(V);
}
} // namespace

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
  if (LogStream)
    LogStream->SetPosition(0);
}

bool TDAOCFileChatParser::AtEnd() {
  return !LogStream || LogStream->Eof();
}

void TDAOCFileChatParser::ParseNextLine() {
  if (!LogStream)
    return;
  ParseStoredLine(LogStream->ReadLine(Line));
}

int32_t TDAOCFileChatParser::LogPosition() const {
  return LogStream ? CheckedInt32(LogStream->Position()) : 0;
}

int32_t TDAOCFileChatParser::LogSize() const {
  return LogStream ? CheckedInt32(LogStream->Size()) : 0;
}

void TDAOCFileChatParser::SeekToEnd() {
  if (!LogStream)
    throw KelvoError("No log file is open");
  LogStream->SetPosition(LogStream->Size());
}

TDAOCFileChatParser::TLogChange TDAOCFileChatParser::CheckLogFile() {
  if (!LogStream)
    return TLogChange::None;
  if (LogStream->IsOtherFile(LogFileName)) {
    try {
      // A fresh stream also brings a fresh line reader, so nothing of the old
      // file is carried over.
      LogStream = std::make_unique<TLinedFileStream>(LogFileName);
      return TLogChange::Replaced;
    } catch (const KelvoError&) {
      // Gone again or not readable yet: keep the old file until the next tick.
    }
  }
  const int64_t Size = LogStream->Size();
  if (Size >= 0 && Size < LogStream->Position()) {
    LogStream->SetPosition(0);
    LogStream->ResetBuffer();
    return TLogChange::Truncated;
  }
  return TLogChange::None;
}

} // namespace kelvo
