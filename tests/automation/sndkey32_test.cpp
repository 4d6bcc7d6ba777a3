/*
 * Checks the little language that SendKeyString turns into key events: plain characters, the
 * modifiers "+", "^" and "%", groups in round brackets, and names in square brackets with an
 * optional count. The fixture passes a fake keyboard that records events in Log and a fake clock
 * that adds up delays, and the expected events are put together from small helpers such as Tap and
 * Shifted. Show turns both sides into text for comparison. The error tests also check which events
 * had gone out before the exception. The KeyNames tests check the name table and the set of
 * extended keys directly.
 */
#include "automation/sndkey32.h"

#include "common/KelvoError.h"
#include "platform/UsLayout.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyboard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {
namespace {

using TEvents = std::vector<TKeyRecord>;

constexpr uint8_t Sh = VK_SHIFT, Ct = VK_CONTROL, Al = VK_MENU, Ret = VK_RETURN, F6 = 0x75;
constexpr uint32_t Ext = KEYEVENTF_EXTENDEDKEY;

// The scan code comes from the US layout table, the same source the comparison relies on
// throughout. EventsCarryTheLayoutsScanCodes checks a few of them against written-out numbers.
TKeyRecord Down(uint8_t Vk, uint32_t Flags = 0) {
  return {TKeyRecord::Key, Vk, UsScanCode(Vk), Flags, 0};
}
TKeyRecord Up(uint8_t Vk, uint32_t Flags = 0) {
  return {TKeyRecord::Key, Vk, UsScanCode(Vk), Flags | KEYEVENTF_KEYUP, 0};
}
// One press and release for each repeat, so a count of 0 gives no events at all.
TEvents Tap(uint8_t Vk, int Times = 1, uint32_t Flags = 0) {
  TEvents E;
  for (int I = 0; I < Times; ++I)
    E.insert(E.end(), {Down(Vk, Flags), Up(Vk, Flags)});
  return E;
}
// Shift goes down once before and up once after everything inside. Shifted(None) is therefore a
// press and release of Shift with nothing between.
TEvents Shifted(const TEvents& Inner) {
  TEvents E{Down(Sh)};
  E.insert(E.end(), Inner.begin(), Inner.end());
  E.push_back(Up(Sh));
  return E;
}
TEvents operator+(TEvents A, const TEvents& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
// Together with the overload below, this lets a case be written in the order the events happen, as
// in Down(Ct) + Tap('C') + Up(Ct).
TEvents operator+(TEvents A, const TKeyRecord& B) {
  A.push_back(B);
  return A;
}
TEvents operator+(const TKeyRecord& A, const TEvents& B) {
  return TEvents{A} + B;
}
const TEvents None;

// Plain text as the layout types it, for the longer strings; the mechanics
// of a single character are checked case by case below.
TEvents Typed(std::string_view Text) {
  TEvents E;
  for (const char C : Text) {
    // The low byte is the key and bit 0x100 asks for Shift. The text must consist of characters
    // the layout can type, because the -1 for others would come out here as a shifted key FF.
    const int16_t Code = UsVkKeyScan(C);
    const TEvents Key = Tap(static_cast<uint8_t>(Code & 0xFF));
    E = E + ((Code & 0x100) ? Shifted(Key) : Key);
  }
  return E;
}

// Every field, so a failure shows which event differs and how.
std::string Show(const TEvents& Events) {
  std::string S;
  for (const TKeyRecord& R : Events) {
    char Buf[64];
    // Indexed by Kind, so the order has to follow the enum in TKeyRecord.
    static const char* const Kinds[] = {"Key", "NumLock", "Drain", "Message"};
    std::snprintf(Buf, sizeof Buf, "%s %02X/%02X/%u/%u\n", Kinds[R.Kind], R.Vk, R.Scan, R.Flags,
                  static_cast<unsigned>(R.Window));
    S += Buf;
  }
  return S;
}

class SendKeyStringTest : public ::testing::Test {
protected:
  // Wait is off by default, so the cases list key events without the drains that waiting adds.
  bool Send(std::string_view Keys, bool Wait = false) {
    return SendKeyString(Keyboard, Clock, Keys, Wait);
  }
  // Keyboard writes into Log, so Log has to be declared first: members are built in the order they
  // are declared.
  TEvents Log;
  TFakeKeyboard Keyboard{Log};
  TFakeClock Clock;
};

struct TCase {
  const char* Keys;
  TEvents Events;
  // A case that leaves this out still checks something, namely that no time was slept.
  uint32_t SleptMs = 0;
};

// A modifier holds for the next element or group, and several are let go in the reverse order of
// pressing. One ")" ends the group however many "(" came before it, so "+((ab)c" types the c
// without Shift, and a ")" outside a group is ignored. A delay is counted in units of 100 ms: 20
// sleeps 2000 and a bare delay sleeps 100.
TEST_F(SendKeyStringTest, TypesTheKeysEachElementDescribes) {
  // A count repeats the key inside a single Shift, so "[x 3]" holds Shift once round three taps.
  // For the 20-character limit, "f6 " takes three characters and leaves 17 for the count: 16 zeros
  // and a 3 still fit, while one more zero pushes the 3 out and the count becomes 0.
  const std::vector<TCase> Cases = {
      {"a", Tap('A')},
      {"A", Shifted(Tap('A'))},
      {"+a", Shifted(Tap('A'))},
      // The character's own Shift goes round the key, inside the held one.
      {"+A", Down(Sh) + Shifted(Tap('A')) + Up(Sh)},
      {"^c", Down(Ct) + Tap('C') + Up(Ct)},
      {"%f", Down(Al) + Tap('F') + Up(Al)},
      {"%^+x", TEvents{Down(Al), Down(Ct), Down(Sh)} + Tap('X') + TEvents{Up(Sh), Up(Ct), Up(Al)}},
      {"+ab", Shifted(Tap('A')) + Tap('B')},
      {"+(ab)c", Shifted(Tap('A') + Tap('B')) + Tap('C')},
      {"((ab)", Tap('A') + Tap('B')},
      {"+((ab)c", Shifted(Tap('A') + Tap('B')) + Tap('C')},
      {"+(a(b)c", Shifted(Tap('A') + Tap('B')) + Tap('C')},
      {")a)", Tap('A')},
      {"~", Tap(Ret)},
      {"+~a", Shifted(Tap(Ret)) + Tap('A')},
      {"[cr]", Tap(Ret)},
      {"[CR]", Tap(Ret)},
      {"[Enter]", Tap(Ret)},
      {"[backspace]", Tap(VK_BACK)},
      {"[esc][esc][esc]", Tap(VK_ESCAPE, 3)},
      {"[f6]", Tap(F6)},
      {"[f6 3]", Tap(F6, 3)},
      {"[f6 +2]", Tap(F6, 2)},
      {"[f6 0]", None},
      {"[f6 -0]", None},
      {"+[f6 0]a", Shifted(None) + Tap('A')},
      {"[home]", Tap(0x24, 1, Ext)},
      {"[del]", Tap(0x2E, 1, Ext)},
      {"[up 2]", Tap(0x26, 2, Ext)},
      {"^[pgdn]", Down(Ct) + Tap(0x22, 1, Ext) + Up(Ct)},
      // A one-character name is typed as its upper-case character.
      {"[a]", Shifted(Tap('A'))},
      {"[x 3]", Shifted(Tap('X', 3))},
      {"[x 0]", Shifted(None)},
      {"[1]", Tap('1')},
      {"[[", Tap(0xDB)},
      {"[[a", Tap(0xDB) + Tap('A')},
      {"+[[a", Shifted(Tap(0xDB) + Tap('A'))},
      {"[delay 20]", None, 2000},
      {"[DELAY]", None, 100},
      {"[delay 0]", None, 0},
      {"[delay 65535]", None, 6553500},
      {"+[delay 5]a", Shifted(Tap('A')), 500},
      {"/face[cr]", Tap(0xBF) + Tap('F') + Tap('A') + Tap('C') + Tap('E') + Tap(Ret)},
      {"'Autohunt set to [[x]",
       Tap(0xDE) + Shifted(Tap('A')) + Typed("utohunt set to ") + Tap(0xDB) + Tap('X') + Tap(0xDD)},
      // Only the first 20 characters of a name count, the count among them.
      {"[f6 00000000000000003]", Tap(F6, 3)},
      {"[f6 000000000000000003]", None},
      // A string that ends with modifiers held, or inside a group, lets them go.
      {"+", Shifted(None)},
      {"+(ab", Shifted(Tap('A') + Tap('B'))},
      {"^%(a", TEvents{Down(Ct), Down(Al)} + Tap('A') + TEvents{Up(Ct), Up(Al)}},
      // "]}" right after a bracket element types "}" in its place.
      {"[a]}", Shifted(Tap(0xDD))},
      {"[foo x]}b", Shifted(Tap(0xDD)) + Tap('B')},
      {"[]}", Shifted(Tap(0xDD))},
      {"+[f6]}a", Down(Sh) + Shifted(Tap(0xDD)) + Up(Sh) + Tap('A')},
      {"[delay 5]}", Shifted(Tap(0xDD))},
      {"]}", Tap(0xDD) + Shifted(Tap(0xDD))},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Keys);
    // The cases share one fixture, so the events and the clock are reset before each string.
    Log.clear();
    Clock.Tick = 0;
    // True even for strings such as "[f6 0]" that produce no event. Only an empty string is
    // expected to return false.
    EXPECT_TRUE(Send(C.Keys));
    EXPECT_EQ(Show(Log), Show(C.Events));
    EXPECT_EQ(Clock.Tick, C.SleptMs);
  }
}

// Written with plain numbers instead of Down and Up, so that a mistake shared by those helpers and
// the code would show. In the flags 1 marks an extended key and 2 a release, which makes the
// release of Home 3.
TEST_F(SendKeyStringTest, EventsCarryTheLayoutsScanCodes) {
  Send("+a[home]");
  EXPECT_EQ(Show(Log), Show({{TKeyRecord::Key, 0x10, 0x2A, 0, 0},
                             {TKeyRecord::Key, 0x41, 0x1E, 0, 0},
                             {TKeyRecord::Key, 0x41, 0x1E, 2, 0},
                             {TKeyRecord::Key, 0x10, 0x2A, 2, 0},
                             {TKeyRecord::Key, 0x24, 0x47, 1, 0},
                             {TKeyRecord::Key, 0x24, 0x47, 3, 0}}));
}

// NumLock starts off in the fake. The log is kept across both calls, so it shows the switch on,
// the letter, then the switch off.
TEST_F(SendKeyStringTest, NumLockIsFlippedNotTyped) {
  Send("[numlock]");
  EXPECT_TRUE(Keyboard.NumLock);
  Send("a[numlock 0]", true); // the count does not matter; no key event, so no drain
  EXPECT_FALSE(Keyboard.NumLock);
  const TKeyRecord Drain{TKeyRecord::Drain, 0, 0, 0, 0};
  // The NumLock record carries the new state in its flags, 1 for on and 0 for off.
  EXPECT_EQ(Show(Log), Show({{TKeyRecord::NumLock, VK_NUMLOCK, 0, 1, 0},
                             Down('A'),
                             Drain,
                             Up('A'),
                             Drain,
                             {TKeyRecord::NumLock, VK_NUMLOCK, 0, 0, 0}}));
}

// A drain also follows modifier events, not just the letter. The delay adds none, as it produces
// no key event.
TEST_F(SendKeyStringTest, WaitDrainsAfterEveryKeyEvent) {
  const TKeyRecord Drain{TKeyRecord::Drain, 0, 0, 0, 0};
  EXPECT_TRUE(Send("+b[delay 1]", true));
  EXPECT_EQ(Show(Log), Show({Down(Sh), Drain, Down('B'), Drain, Up('B'), Drain, Up(Sh), Drain}));
  Log.clear();
  // Releasing Ctrl on the way out of an error has to wait as well, hence the second drain.
  EXPECT_THROW(Send("^[foo]", true), KelvoError);
  EXPECT_EQ(Show(Log), Show({Down(Ct), Drain, Up(Ct), Drain}));
}

TEST_F(SendKeyStringTest, AnEmptyStringTypesNothing) {
  EXPECT_FALSE(Send(""));
  EXPECT_FALSE(Send("", true));
  EXPECT_TRUE(Log.empty());
}

// The first string fails inside a group with Shift held. If either state survived, the next string
// would show a Shift event or a changed grouping.
TEST_F(SendKeyStringTest, NothingCarriesOverToTheNextString) {
  EXPECT_THROW(Send("+(a[foo]"), KelvoError);
  Log.clear();
  Send("b)c");
  EXPECT_EQ(Show(Log), Show(Tap('B') + Tap('C')));
}

// The message is compared in full, and the events show what the game had already received when the
// error came.
struct TErrorCase {
  std::string Keys;
  std::string Message;
  TEvents Before; // typed before the error, modifiers released included
};

// Elements are carried out as they are read, not checked in advance, so the a and b before a bad
// element have already been typed.
TEST_F(SendKeyStringTest, StopsAtTheFirstBadElement) {
  // Names and counts are quoted in upper case. Everything after the first space is the count, so a
  // second space makes it invalid. A number outside 32 bits is not a valid integer, while one that
  // parses but lies outside 0 to 65535 is a range error: 2147483648 is the first kind and 65536
  // the second. The literal with E9 is split before the c because a hexadecimal escape would
  // otherwise take in the c as another digit.
  const std::vector<TErrorCase> Cases = {
      {"[foo]", "Invalid keyname [FOO]", None},
      {"[]", "Invalid keyname []", None},
      {"[ 3]", "Invalid keyname []", None},
      {"[insert]", "Invalid keyname [INSERT]", None},
      {"ab[Space]c", "Invalid keyname [SPACE]", Tap('A') + Tap('B')},
      {"[abcdefghijklmnopqrstuvwxy]", "Invalid keyname [ABCDEFGHIJKLMNOPQRST]", None},
      {"[abcdefghijklmnopqrst 5]", "Invalid keyname [ABCDEFGHIJKLMNOPQRST]", None},
      {"[f6", "No closing brace", None},
      {"a[f6 3", "No closing brace", Tap('A')},
      {"[", "No closing brace", None},
      {"[[[", "No closing brace", Tap(0xDB)},
      {"[f6 x]", "'X' is not a valid integer value", None},
      {"[f6 ]", "'' is not a valid integer value", None},
      {"[f6 -]", "'-' is not a valid integer value", None},
      {"[f6 1 2]", "'1 2' is not a valid integer value", None},
      {"[f6  2]", "' 2' is not a valid integer value", None},
      {"[f6 0x1f]", "'0X1F' is not a valid integer value", None},
      {"[f6 $1f]", "'$1F' is not a valid integer value", None},
      {"[f6 2147483648]", "'2147483648' is not a valid integer value", None},
      {"[f6 -2147483649]", "'-2147483649' is not a valid integer value", None},
      {"[f6 2147483647]", "Range check error", None},
      {"[f6 -2147483648]", "Range check error", None},
      {"[f6 70000]", "Range check error", None},
      {"[f6 65536]", "Range check error", None},
      {"[f6 -1]", "Range check error", None},
      {"[delay 65536]", "Range check error", None},
      {"[\xE9]", "Range check error", None},
      {"\xE9", "Invalid Key [\xE9]", None},
      {"ab\xE9"
       "c",
       "Invalid Key [\xE9]", Tap('A') + Tap('B')},
      // Modifiers still held are let go before the error leaves.
      {"+(a\xE9", "Invalid Key [\xE9]", Shifted(Tap('A'))},
      {"^%[foo]", "Invalid keyname [FOO]", TEvents{Down(Ct), Down(Al), Up(Ct), Up(Al)}},
      {"%^+[f6", "No closing brace", TEvents{Down(Al), Down(Ct), Down(Sh), Up(Sh), Up(Ct), Up(Al)}},
      {"+[f6 x]", "'X' is not a valid integer value", Shifted(None)},
  };
  for (const TErrorCase& C : Cases) {
    SCOPED_TRACE(C.Keys);
    Log.clear();
    // EXPECT_THROW would not give access to the message, so the exception is caught by hand and
    // its absence reported separately.
    try {
      Send(C.Keys);
      ADD_FAILURE() << "no error";
    } catch (const KelvoError& E) {
      EXPECT_EQ(std::string(E.what()), C.Message);
    }
    // Compared after the catch, so releases made while the exception was on its way out are
    // included.
    EXPECT_EQ(Show(Log), Show(C.Before));
  }
}

// A name is looked up as listed, in lower case and with a capital first letter.
TEST(KeyNames, EveryNameIsFoundInAnyCase) {
  const std::vector<std::pair<std::vector<const char*>, uint8_t>> Rows = {
      {{"BACKSPACE", "BKSP", "BS"}, 0x08},
      {{"BREAK"}, 0x03},
      {{"CAPSLOCK"}, 0x14},
      {{"CLEAR"}, 0x0C},
      {{"CR", "ENTER"}, 0x0D},
      {{"DEL", "DELETE"}, 0x2E},
      {{"DOWN"}, 0x28},
      {{"END"}, 0x23},
      {{"ESC", "ESCAPE"}, 0x1B},
      {{"HELP"}, 0x2F},
      {{"HOME"}, 0x24},
      {{"INS"}, 0x2D},
      {{"LEFT"}, 0x25},
      {{"NUMLOCK"}, 0x90},
      {{"PGDN"}, 0x22},
      {{"PGUP"}, 0x21},
      {{"PRTSC"}, 0x2A},
      {{"RIGHT"}, 0x27},
      {{"SCROLLLOCK"}, 0x91},
      {{"TAB"}, 0x09},
      {{"UP"}, 0x26},
  };
  size_t Names = 0;
  // Takes the name by value because it changes the letters. It also counts the names for the final
  // comparison with the table size.
  const auto Check = [&](std::string Name, uint8_t Vk) {
    SCOPED_TRACE(Name);
    ++Names;
    EXPECT_EQ(LookupKeyName(Name), Vk);
    for (char& C : Name)
      C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    EXPECT_EQ(LookupKeyName(Name), Vk);
    Name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Name[0])));
    EXPECT_EQ(LookupKeyName(Name), Vk);
  };
  for (const auto& [RowNames, Vk] : Rows)
    for (const char* Name : RowNames)
      Check(Name, Vk);
  // F1 is 0x70 and F16 is 0x7F, so the code is 0x6F plus the number.
  for (int F = 1; F <= 16; ++F)
    Check("F" + std::to_string(F), static_cast<uint8_t>(0x6F + F));
  // The rows above hold 26 names and the function keys add 16. An entry in the table that is not
  // listed here makes the counts differ.
  EXPECT_EQ(Names, std::size(KeyNameTable));
}

// The order is by character and strict, so F10 to F16 stand before F2 and a duplicate name fails
// too. A new name has to go in at its sorted place, and the count here has to change with it.
TEST(KeyNames, TheTableHoldsFortyTwoNamesInAscendingOrder) {
  ASSERT_EQ(std::size(KeyNameTable), 42u);
  for (size_t I = 1; I < std::size(KeyNameTable); ++I)
    EXPECT_LT(std::string_view(KeyNameTable[I - 1].Name), std::string_view(KeyNameTable[I].Name))
        << "at " << I;
}

// Near misses: numbers just outside F1 to F16, a trailing space, a name cut short and one with a
// letter too many. "A" is refused although "[a]" works in a string, so single characters are not
// looked up in this table. The names are in upper case already, so the message can be compared
// with them as they stand.
TEST(KeyNames, OtherNamesAreRefused) {
  for (const char* Name : {"INSERT", "PAGEUP", "SPACE", "SHIFT", "F0", "F17", "F", "", "CR ",
                           "ESCAPEX", "A", "BACKSPAC"}) {
    SCOPED_TRACE(Name);
    try {
      LookupKeyName(Name);
      ADD_FAILURE() << "found";
    } catch (const KelvoError& E) {
      EXPECT_EQ(std::string(E.what()), std::string("Invalid keyname [") + Name + "]");
    }
  }
}

// Windows uses the extended flag to tell these keys from those on the number pad. NumLock and the
// function keys must not have it.
TEST(KeyNames, OnlyTheNavigationKeysAreExtended) {
  std::vector<int> Extended;
  // The counter is an int because a uint8_t would wrap at 255 and the loop would not end.
  for (int Vk = 0; Vk < 256; ++Vk)
    if (IsExtendedKey(static_cast<uint8_t>(Vk)))
      Extended.push_back(Vk);
  EXPECT_EQ(Extended,
            (std::vector<int>{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E}));
}

} // namespace
} // namespace kelvo
