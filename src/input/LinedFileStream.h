#pragma once
// Turns a growing byte stream into lines, never handing out a line whose
// carriage return has not arrived yet: an unfinished last line waits in Carry
// and is completed when the writer appends the rest.
#include "input/Stream.h"

#include <memory>
#include <string>
#include <string_view>

namespace kelvo {

class TLinedStreamWrapper final {
public:
  static constexpr int BufferSize = 4096;

  // Stream is not owned and may be null.
  explicit TLinedStreamWrapper(TStream* Stream = nullptr) : FStream(Stream) {}

  void SetStream(TStream* Stream) {
    FStream = Stream;
    ResetBuffer();
  }
  void ResetBuffer() {
    FBufPos = 0;
    FBufLen = 0;
    FCarry.clear();
    FLineEnded = false;
  }

  // The next complete line without its CR, or "" when none is complete yet
  // (or the line is empty). A line ends at CR; an LF drops what was scanned
  // before it in the same call, so CR LF files give clean lines and LF-only
  // files give none. Reads at most one block per call.
  // Throws KelvoError("No inner stream set") without a stream.
  // Returns the same text as Line, often read in place in the buffer: it
  // stays valid until the next read.
  std::string_view ReadLine(std::string& Line);
  // Whether the last ReadLine handed out a line ended by its CR (an empty
  // line too), rather than "" for "no complete line yet".
  bool LineEnded() const { return FLineEnded; }
  // Whether the bytes scanned so far held a CR, and an LF; kept over
  // ResetBuffer, for telling a log whose lines end in LF alone.
  bool SawCr() const { return FSawCr; }
  bool SawLf() const { return FSawLf; }
  // True when nothing more can be read now; unscanned bytes in the buffer
  // count, Carry does not. Throws KelvoError("Reported size of file is now -1").
  bool Eof() { return FStream && FBufPos >= FBufLen && StreamAtEnd(); }

  const std::string& Carry() const { return FCarry; }

private:
  // Asked once the buffer is used up (not for every line): the stream's size.
  bool StreamAtEnd();

  TStream* FStream;
  char FBuffer[BufferSize];
  int32_t FBufPos = 0;
  int32_t FBufLen = 0;
  std::string FCarry;
  bool FLineEnded = false;
  bool FSawCr = false;
  bool FSawLf = false;
};

// A read-only chat log file that can be asked for its next line.
class TLinedFileStream final : public TFileStream {
public:
  explicit TLinedFileStream(const std::string& FileName, int32_t ReadAhead = DefaultReadAhead)
      : TFileStream(FileName, ReadAhead) {}

  std::string_view ReadLine(std::string& Line) { return Wrapper().ReadLine(Line); }
  bool Eof() { return Wrapper().Eof(); }
  bool LineEnded() { return Wrapper().LineEnded(); }
  // True once, the first time it is asked after the bytes read held an LF
  // and not a single CR: a log whose lines end in LF alone is told of once.
  bool TakeOnlyLfSeen() {
    if (FOnlyLfTold || !Wrapper().SawLf() || Wrapper().SawCr())
      return false;
    FOnlyLfTold = true;
    return true;
  }
  // Drops buffered bytes and an unfinished line, for when the file's content
  // was cut and the stream is set back to its start.
  void ResetBuffer() {
    if (FWrapper)
      FWrapper->ResetBuffer();
  }

private:
  TLinedStreamWrapper& Wrapper() { return FWrapper ? *FWrapper : CreateWrapper(); }
  TLinedStreamWrapper& CreateWrapper();
  std::unique_ptr<TLinedStreamWrapper> FWrapper; // created on first use
  bool FOnlyLfTold = false;
};

} // namespace kelvo
