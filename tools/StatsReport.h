#pragma once
// The two reports of kelvo-stats over a parsed log: a JSON document for
// scripts and a plain-text summary of what the pages show.
#include "input/FileChatParse.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {

struct TParseRun {
  int64_t Lines = 0; // lines ended by a CR, empty ones included
  int64_t Bytes = 0; // LogPosition at the end
  // Events raised at least once, in slot order, with their counts.
  std::vector<std::pair<std::string, int64_t>> Events;
};

// One JSON document, UTF-8, ending with a line break, written to To.
void WriteStatsJson(std::FILE* To, const TDAOCChatParser& Parser, const TParseRun& Run);
void WriteTextReport(std::ostream& Out, const TDAOCChatParser& Parser, const TParseRun& Run);

} // namespace kelvo
