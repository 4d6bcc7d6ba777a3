#pragma once
// The line-level reading of INI text, shared by the INI file's reads and
// the edits of its text. Internal to common/.
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::ini {

// The line without its line end; a CR before the LF (or at the very end of
// the file) belongs to the line end.
std::string_view Content(std::string_view Line);
std::string_view Ending(std::string_view Line);
bool IsSectionLine(std::string_view Line);
// The trimmed name of a section header line.
std::string_view SectionName(std::string_view Line);
// Splits a key line into trimmed key and value; false for section headers,
// comments and lines without "=".
bool SplitKeyLine(std::string_view Line, std::string_view& Key, std::string_view& Value);
bool HasLineBreak(std::string_view S);

} // namespace kelvo::ini
