#pragma once
// Byte streams with a 64-bit position and size: the chat log file and, for
// tests and benchmarks, text in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelvo {

class TStream {
public:
  virtual ~TStream() = default;
  // Reads up to Count bytes at Position and advances it; returns the number
  // read (0 at or past the end). Throws KelvoError on a read failure.
  virtual int32_t Read(char* Buffer, int32_t Count) = 0;
  virtual int64_t Position() const = 0;
  virtual void SetPosition(int64_t Value) = 0;
  // The current size, or -1 when it cannot be determined.
  virtual int64_t Size() const = 0;
};

// A read-only regular file, opened so that another process may go on writing
// it. The file is read from the system in large pieces and served from
// memory, so that a reader asking for small blocks and for the size before
// each costs one system read and one size query per piece.
class TFileStream : public TStream {
public:
  static constexpr int32_t DefaultReadAhead = 256 * 1024;

  // Throws KelvoError("Cannot open file " + FileName + ": " + reason) when it
  // cannot be opened or is not a regular file with a size (a FIFO, a device,
  // a directory, a file of /proc or /sys). Opening never waits for another
  // process. ReadAhead: the size of the pieces read from the system.
  explicit TFileStream(const std::string& FileName, int32_t ReadAhead = DefaultReadAhead);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int32_t Read(char* Buffer, int32_t Count) override;
  int64_t Position() const override { return FPosition; }
  // Drops what was read ahead and takes the fingerprint of the bytes before
  // the new position (see BytesBeforePositionChanged).
  void SetPosition(int64_t Value) override;
  // While bytes read ahead wait at Position the file is known to reach past
  // them and the system is not asked; otherwise it is asked, and when the
  // file holds more the next piece is read at once, so that the Read that
  // follows does not need to ask again (a size that no byte can be read up
  // to ends at Position).
  int64_t Size() const override;
  // True when FileName now names an existing file other than the one open, as
  // after the writer deleted and re-created it or renamed another over it;
  // false when it names this file or nothing at all.
  bool IsOtherFile(const std::string& FileName) const;
  // True when the file's bytes just before Position (up to FingerprintSize)
  // are no longer the ones read there: the writer rewrote the file, even if
  // it grew past Position again since.
  bool BytesBeforePositionChanged() const;
  // Forgets what was read ahead, so that the next read sees the file as it
  // is then: for a reader that comes back after a pause, in which the
  // writer may have rewritten what was read ahead.
  void DropReadAhead() { FAheadLen = 0; }
  // Up to MaxBytes of the file's end as it is now, read without moving
  // Position or touching what was read ahead; "" when it cannot be read.
  std::string ReadTail(int32_t MaxBytes) const;

  static constexpr int32_t FingerprintSize = 64;

private:
  int32_t SystemRead(char* Buffer, int32_t Count, int64_t At) const;
  // Reads the next piece at FPosition into FAhead; returns its length.
  int32_t FillAhead() const;

  int FHandle = -1;
  int64_t FPosition = 0;
  // Bytes read ahead: FAheadLen of them, from file offset FAheadStart.
  int32_t FAheadSize;
  std::unique_ptr<char[]> FAhead;
  mutable int64_t FAheadStart = 0;
  mutable int32_t FAheadLen = 0;
  mutable int64_t FKnownSize = 0; // the size when the system was last asked
  // The last bytes read before FPosition, as they were read.
  char FPrint[FingerprintSize];
  int32_t FPrintLen = 0;
};

// Text held in memory; Append lets a test play the writer of a growing log.
class TMemoryStream final : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string Data) : FData(std::move(Data)) {}

  void Append(std::string_view Data) { FData.append(Data); }
  // Cuts the data to Length bytes, as a writer that truncates the file.
  void Truncate(size_t Length) { FData.resize(Length < FData.size() ? Length : FData.size()); }
  const std::string& Data() const { return FData; }

  int32_t Read(char* Buffer, int32_t Count) override;
  int64_t Position() const override { return FPosition; }
  void SetPosition(int64_t Value) override { FPosition = Value < 0 ? 0 : Value; }
  int64_t Size() const override { return static_cast<int64_t>(FData.size()); }

private:
  std::string FData;
  int64_t FPosition = 0;
};

} // namespace kelvo
