#pragma once
// Wires every event slot of a parser to a list of the events raised, in
// order, with the value of the three valued events ("OnCraftMade 99").
#include "TestUtil.h"
#include "chatparse/ChatParse.h"
#include "platform/fake/FakeClock.h"

#include <string>
#include <vector>

namespace kelvo::test {

inline void RecordEvents(TDAOCChatParser& P, std::vector<std::string>& Events) {
#define KELVO_RECORD(Name) P.Name = [&Events](TDAOCChatParser&) { Events.push_back(#Name); };
  KELVO_CHAT_EVENTS(KELVO_RECORD)
#undef KELVO_RECORD
  P.OnCraftMade = [&Events](TDAOCChatParser&, int32_t V) {
    Events.push_back("OnCraftMade " + std::to_string(V));
  };
  P.OnHealed = [&Events](TDAOCChatParser&, int32_t V) {
    Events.push_back("OnHealed " + std::to_string(V));
  };
  P.OnAllChat = [&Events](TDAOCChatParser&, const std::string& Text) {
    Events.push_back("OnAllChat " + Text);
  };
}

// A parser on a fake clock whose data files live in a scratch folder.
struct TParserFixture {
  TTempDir Dir;
  TFakeClock Clock;
  TDAOCChatParser Parser{Clock};
  std::vector<std::string> Events;

  TParserFixture() {
    Parser.Drops.ItemsFileName = Dir / "Items.ini";
    Parser.ZoneMaps.MapsFileName = Dir / "maps/maps.ini";
    RecordEvents(Parser, Events);
  }
  // Parses each line and returns the events they raised.
  std::vector<std::string> Parse(std::initializer_list<std::string> Lines) {
    Events.clear();
    for (const auto& L : Lines)
      Parser.ParseLine(L);
    return Events;
  }
};

} // namespace kelvo::test
