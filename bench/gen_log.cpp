// kelvo-gen-log SIZE ENEMIES OUTFILE: writes the generated chat log of at
// least SIZE bytes (suffixes K, M, G: binary units) naming ENEMIES distinct
// enemies. Written in slices so that a gigabyte log needs no gigabyte of memory.
#include "LogGenerator.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool ParseSize(const char* Text, uint64_t& Bytes) {
  char* End = nullptr;
  const unsigned long long V = std::strtoull(Text, &End, 10);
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
  if (*End != '\0')
    return false;
  Bytes = static_cast<uint64_t>(V) << Shift;
  return true;
}

} // namespace

int main(int argc, char** argv) {
  uint64_t Bytes = 0;
  char* End = nullptr;
  const long Enemies = argc == 4 ? std::strtol(argv[2], &End, 10) : 0;
  if (argc != 4 || !ParseSize(argv[1], Bytes) || *End != '\0' || Enemies < 1) {
    std::fprintf(stderr, "usage: kelvo-gen-log SIZE[K|M|G] ENEMIES OUTFILE\n");
    return 2;
  }
  std::FILE* Out = std::fopen(argv[3], "wb");
  if (!Out) {
    std::perror(argv[3]);
    return 1;
  }
  kelvo::bench::TLogGenerator Gen(static_cast<int>(Enemies));
  constexpr uint64_t Slice = 4u << 20;
  std::string Buffer;
  uint64_t Written = 0;
  while (Written < Bytes) {
    Buffer.clear();
    Gen.Generate(Buffer, static_cast<size_t>(Bytes - Written < Slice ? Bytes - Written : Slice));
    if (std::fwrite(Buffer.data(), 1, Buffer.size(), Out) != Buffer.size()) {
      std::perror(argv[3]);
      std::fclose(Out);
      return 1;
    }
    Written += Buffer.size();
  }
  if (std::fclose(Out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
