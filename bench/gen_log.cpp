// kelvo-gen-log [--realistic] [--seed N] SIZE ENEMIES OUTFILE: writes the
// generated chat log of at least SIZE bytes (suffixes K, M, G: binary units)
// naming ENEMIES distinct enemies; --realistic writes the log shaped like a
// player's own (TRealisticLogGenerator) in place of the benchmark log.
// Written in slices so that a gigabyte log needs no gigabyte of memory.
#include "LogGenerator.h"
#include "RealisticLog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Takes decimal digits and at most one binary suffix, so "4M" gives 4 << 20 = 4194304. Bytes is
// written only on success.
bool ParseSize(const char* Text, uint64_t& Bytes) {
  char* End = nullptr;
  const unsigned long long V = std::strtoull(Text, &End, 10);
  // No digits were read, so a bare "K" is refused.
  if (End == Text)
    return false;
  unsigned Shift = 0;
  switch (*End) {
  case '\0':
    break;
  case 'K':
  case 'k':
    Shift = 10;
    ++End;
    break;
  case 'M':
  case 'm':
    Shift = 20;
    ++End;
    break;
  case 'G':
  case 'g':
    Shift = 30;
    ++End;
    break;
  default:
    return false;
  }
  // Nothing may follow the suffix: "10MB" stops here at the B.
  if (*End != '\0')
    return false;
  Bytes = static_cast<uint64_t>(V) << Shift;
  return true;
}

} // namespace

constexpr const char* Usage =
    "usage: kelvo-gen-log [--realistic] [--seed N] SIZE[K|M|G] ENEMIES OUTFILE\n";

int main(int argc, char** argv) {
  bool Realistic = false;
  bool HaveSeed = false;
  uint32_t Seed = 0;
  int Arg = 1;
  // Options must come first; the loop leaves Arg at SIZE, the first argument without two leading
  // dashes.
  for (; Arg < argc && argv[Arg][0] == '-' && argv[Arg][1] == '-'; ++Arg) {
    if (std::strcmp(argv[Arg], "--realistic") == 0) {
      Realistic = true;
    } else if (std::strcmp(argv[Arg], "--seed") == 0 && Arg + 1 < argc) {
      char* End = nullptr;
      const unsigned long long V = std::strtoull(argv[++Arg], &End, 10);
      // An empty value also leaves End at the terminator, so it needs its own test.
      if (*argv[Arg] == '\0' || *End != '\0' || V > UINT32_MAX) {
        std::fputs(Usage, stderr);
        return 2;
      }
      Seed = static_cast<uint32_t>(V);
      HaveSeed = true;
    } else {
      std::fputs(Usage, stderr);
      return 2;
    }
  }
  uint64_t Bytes = 0;
  char* End = nullptr;
  // End stays null unless exactly three arguments remain; the count is therefore tested first
  // below, before *End is read.
  const long Enemies = argc - Arg == 3 ? std::strtol(argv[Arg + 1], &End, 10) : 0;
  if (argc - Arg != 3 || !ParseSize(argv[Arg], Bytes) || *End != '\0' || Enemies < 1) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const char* FileName = argv[Arg + 2];
  std::FILE* Out = std::fopen(FileName, "wb");
  if (!Out) {
    std::perror(FileName);
    return 1;
  }
  // Hides which generator was chosen. std::function needs a copyable callable, and the shared
  // pointer keeps one generator behind every copy, so each slice continues the same log.
  std::function<void(std::string&, size_t)> Generate;
  if (Realistic) {
    auto Gen = std::make_shared<kelvo::bench::TRealisticLogGenerator>(
        static_cast<int>(Enemies),
        HaveSeed ? Seed : kelvo::bench::TRealisticLogGenerator::DefaultSeed);
    Generate = [Gen](std::string& S, size_t N) { Gen->Generate(S, N); };
  } else {
    auto Gen = std::make_shared<kelvo::bench::TLogGenerator>(
        static_cast<int>(Enemies), HaveSeed ? Seed : kelvo::bench::TLogGenerator::DefaultSeed);
    Generate = [Gen](std::string& S, size_t N) { Gen->Generate(S, N); };
  }
  constexpr uint64_t Slice = 4u << 20;
  std::string Buffer;
  uint64_t Written = 0;
  while (Written < Bytes) {
    Buffer.clear();
    // The last slice asks only for the remainder. The realistic generator finishes its line, so
    // Written counts what really came and may pass Bytes slightly; SIZE 0 leaves an empty file.
    Generate(Buffer, static_cast<size_t>(Bytes - Written < Slice ? Bytes - Written : Slice));
    if (std::fwrite(Buffer.data(), 1, Buffer.size(), Out) != Buffer.size()) {
      std::perror(FileName);
      std::fclose(Out);
      return 1;
    }
    Written += Buffer.size();
  }
  // Closing flushes what stdio still buffers, so a full disk may show up only here.
  if (std::fclose(Out) != 0) {
    std::perror(FileName);
    return 1;
  }
  return 0;
}
