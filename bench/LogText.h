#pragma once
// The text shapes both log generators write: the timestamp of a line and the
// header lines of a logging session, from a clock in seconds since 1970.
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvo::bench {

constexpr int64_t SecsPerDay = 86400;

// "[hh:mm:ss] " of the time of day of Clock.
void AppendStamp(std::string& Out, int64_t Clock);
// "*** Chat Log Opened: Sat Jan 01 19:12:00 2005" (Word in place of
// Opened) with its CR LF.
void AppendHeader(std::string& Out, std::string_view Word, int64_t Clock);
// 1234567 as "1,234,567".
std::string Thousands(int Value);
// "a Rusty Sword", "an Apple".
std::string Article(std::string_view Item);

} // namespace kelvo::bench
