// Region, location, chat and examine lines.
#include "chatparse/ChatParse.h"
#include "chatparse/TextHelpers.h"
#include "common/Text.h"

namespace kelvo {

void TDAOCChatParser::RegionLine(std::string_view L) {
  if (CutView(L, 30, 4) == "left") {
    // Raised while Zone still names the region being left; it is cleared only afterwards.
    Raise(OnZoneLeave);
    Zone.clear();
    ZoneKnown = true;
    return;
  }
  SetZone(Cut(L, 38, static_cast<int>(L.size()) - 38));
}

void TDAOCChatParser::LocationLine(std::string_view L) {
  const std::string_view T = CutView(L, 16, static_cast<int>(L.size()));
  const int C = TextPos(":", T);
  const std::string ZoneName = Cut(T, 1, C - 1);
  int Pos = C + 6;
  LocEast = ReadNumber(T, Pos);
  Pos += 1;
  LocSouth = ReadNumber(T, Pos);
  // Repeated location lines in one zone update the coordinates without setting the zone again.
  if (ZoneName != Zone)
    SetZone(ZoneName);
  Raise(OnLocation);
}

void TDAOCChatParser::SayLine(std::string_view L) {
  // The count stops one short of the end, so the line's last character is left out; AllChatLine
  // keeps its last one.
  SaidText = Cut(L, 24, static_cast<int>(L.size()) - 24);
  Raise(OnSay);
}

void TDAOCChatParser::ExamineLine(std::string_view L) {
  // The name ends before the first period: with P = 30 it is the six characters 24 to 29. Without
  // a period the target stays unchanged.
  const int P = TextPos(".", L);
  if (P == 0)
    return;
  SetTarget(StripThe(CutView(L, 24, P - 24)));
}

void TDAOCChatParser::AllChatLine(std::string_view L) {
  const std::string Text = Cut(L, 21, static_cast<int>(L.size()) - 20);
  if (OnAllChat)
    OnAllChat(*this, Text);
}

} // namespace kelvo
