#pragma once
// Byte streams with a 64-bit position and size: the chat log file and, for
// tests and benchmarks, text in memory.
#include <cstdint>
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

// A read-only file, opened so that another process may go on writing it.
class TFileStream : public TStream {
public:
  // Throws KelvoError("Cannot open file " + FileName) when it cannot be opened.
  explicit TFileStream(const std::string& FileName);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int32_t Read(char* Buffer, int32_t Count) override;
  int64_t Position() const override { return FPosition; }
  void SetPosition(int64_t Value) override { FPosition = Value < 0 ? 0 : Value; }
  int64_t Size() const override;
  // True when FileName now names an existing file other than the one open, as
  // after the writer deleted and re-created it or renamed another over it;
  // false when it names this file or nothing at all.
  bool IsOtherFile(const std::string& FileName) const;

private:
  int FHandle = -1;
  int64_t FPosition = 0;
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
