/*
 * Writes a more varied chat log than TLogGenerator, whose enemy names it borrows, with group
 * members, many channels, system messages and a large stock of items. Generate repeats Step, which
 * opens or closes a session or draws one scene; the scenes advance FClock and write stamped lines
 * to FOut. Names and prices are computed from an index alone, so scenes pass indexes around and
 * the same index reads the same everywhere. Loot picked up after a kill waits in FBag until
 * Merchant sells it and empties the bag.
 */
#include "RealisticLog.h"

#include "LogGenerator.h"
#include "LogText.h"

#include <algorithm>

namespace kelvo::bench {

namespace {

// Saturday, 15 January 2005, 19:02:00.
constexpr int64_t FirstSession = 12798 * SecsPerDay + 19 * 3600 + 2 * 60;
constexpr std::string_view Me = "Kaelwyn";
// Equals the 20 times 20 pairs of syllables in PlayerName, so these players all get the first
// ending, a. A larger count would bring in the next endings.
constexpr int PlayerCount = 400;

// Item names: material, kind and an ending; every combination is one name.
constexpr const char* Materials[] = {"Rusty",   "Bronze", "Iron",    "Steel",  "Ancient",
                                     "Cracked", "Silk",   "Gilded",  "Runed",  "Tarnished",
                                     "Oaken",   "Bone",   "Leather", "Woven",  "Jeweled",
                                     "Glowing", "Frayed", "Dusty",   "Carved", "Blessed"};
constexpr const char* ItemKinds[] = {
    "Sword",  "Dagger", "Girdle", "Ring", "Cloak", "Bracer", "Helm", "Boots", "Gloves", "Necklace",
    "Shield", "Staff",  "Gem",    "Pelt", "Claw",  "Scale",  "Key",  "Tooth", "Idol",   "Vial"};
// The endings carry their own leading blank, because ItemName appends them directly to the kind.
constexpr const char* Endings[] = {"",           " of the Bear",  " of Might", " of the Wolf",
                                   " of Sorrow", " of the Deep",  " of Fire",  " of the Moon",
                                   " of Ice",    " of the Fallen"};
// These counts are the digit sizes of an item index. Adding a table entry gives most indexes a new
// name and so changes the log for the same seed.
constexpr int MaterialCount = sizeof Materials / sizeof Materials[0];
constexpr int ItemKindCount = sizeof ItemKinds / sizeof ItemKinds[0];
constexpr int EndingCount = sizeof Endings / sizeof Endings[0];

// Two letters each, so the first four letters of a player name split into syllables in one way
// only.
constexpr const char* Syllables[] = {"ka", "ro", "th", "ul", "me", "gr", "an", "di", "vo", "sk",
                                     "ar", "ne", "lo", "br", "ig", "ze", "ha", "mo", "ru", "el"};
constexpr const char* NameEnds[] = {"a", "n", "s", "wyn", "dor", "ia", "ric", "el"};

// A fighter's styles: every enemy ends up with most of them.
constexpr const char* Styles[] = {"Backstab",
                                  "Garrote",
                                  "Hamstring",
                                  "Side Slash",
                                  "Crushing Blow",
                                  "Lunge",
                                  "Low Sweep",
                                  "Flame Cut",
                                  "Evade I",
                                  "Evade II",
                                  "Evade III",
                                  "Perforate Artery",
                                  "Creeping Death",
                                  "Stunning Stab",
                                  "Rib Separation",
                                  "Diversion",
                                  "Dragonfang",
                                  "Achilles Heel",
                                  "Pincer",
                                  "Thief's Revenge",
                                  "Hamstring II",
                                  "Pierce",
                                  "Hemorrhage",
                                  "Cripple",
                                  "Leaper",
                                  "Lacerate",
                                  "Bleed",
                                  "Snakebite",
                                  "Prey",
                                  "Obfuscate",
                                  "Ricochet",
                                  "Frenzy",
                                  "Ambush",
                                  "Quickness",
                                  "Shadow's Rain",
                                  "Stab",
                                  "Critical Strike",
                                  "Twin Fang",
                                  "Spiked Tail",
                                  "Rend"};
constexpr const char* Weapons[] = {"short sword", "longsword", "dagger",
                                   "war hammer",  "spear",     "rapier"};
// Repeated entries act as weights: of 12 places torso has 3, arm, leg, hand and foot have 2 each,
// and head has 1.
constexpr const char* Locations[] = {"torso", "torso", "torso", "arm",  "arm",  "leg",
                                     "leg",   "head",  "hand",  "hand", "foot", "foot"};
constexpr const char* Zones[] = {
    "Camelot Hills", "Salisbury Plains", "Black Mountains South", "Black Mountains North",
    "Lyonesse",      "Cornwall",         "Avalon Marsh",          "Forest Sauvage",
    "Dartmoor",      "Llyn Barfog",      "Campacorentin Forest",  "Pennine Mountains",
    "Snowdonia",     "Hadrian's Wall",   "Caer Benowyc",          "Sauvage Forest"};
constexpr const char* Spells[] = {"Minor Heal",           "Greater Heal", "Lesser Shield",
                                  "Blessing of Strength", "Ice Bolt",     "Fire Blast"};
// Each prefix ends in a blank, so Chat can put the speaker's name right behind it.
constexpr const char* Channels[] = {"@@[Guild] ", "@@[Party] ", "@@[Alliance] ", "[Broadcast] ",
                                    "[Trade] ",   "[LFG] ",     "[Region] "};
// Chat texts; one quotes a task reminder's " made for ", as players do.
constexpr const char* Phrases[] = {
    "anyone up for a group?",
    "inc!",
    "brb, food",
    "thanks for the heal",
    "where is the bind stone?",
    "lol",
    "grats on the level",
    "need a rez here",
    "pull the next one",
    "out of power, sitting",
    "LFG, 24 infiltrator, can stealth and track, pst",
    "WTS Gilded Ring of the Bear, pst with offers, also have some spare bronze bars",
    "does anyone know where the ghoul camp is near the old mill in the hills?",
    "careful, the troll turns on the healer if you let it",
    "ok",
    "on my way",
    "heal me pls",
    "relic raid at nine tonight, everyone bring pots and a full set of arrows",
    "that boss hits hard, bring a tank",
    "I had a sword made for me by the smith in town",
    "rofl",
    "afk a sec, door",
    "sorry, was afk",
    "gg",
    "who has the key for the keep door? we are waiting at the lord's room",
    "need 3 more for the dungeon run, any class, leaving in ten minutes from the bind stone",
    "reminder for everyone: keep run on the keep doors is Saturday after the patch, bring siege "
    "gear, repair kits and as many potions as you can carry, the guild bank pays for the rams",
    "has anyone seen the drop rate on the Glowing Idol of the Moon lately? I have farmed the "
    "spiders near the bridge for two evenings now and not a single one so far"};
// Each emote starts with a blank, as Chat appends it directly to a player's name.
constexpr const char* Emotes[] = {" waves at you.", " laughs.",       " bows before you.",
                                  " cheers!",       " looks around.", " salutes you."};
// Complete lines with nothing to fill in; any numbers in them are fixed text.
constexpr const char* SystemTexts[] = {
    "You hide in the shadows.",
    "You are no longer hidden!",
    "You open the small chest.",
    "You feel stronger!",
    "Your Constitution has increased.",
    "You drink the Healing Potion.",
    "The spell fades.",
    "You feel a sense of warmth.",
    "You feel less protected.",
    "Your guild's message: Raid on Caer Benowyc this Sunday night, bring potions.",
    "You sheathe your bow.",
    "You are not in combat mode.",
    "That target is too far away!",
    "You can't see your target!",
    "You must wait 12 seconds to use this ability again!",
    "You have no target!",
    "There is no one here to talk to.",
    "You are now AFK.",
    "You are no longer AFK.",
    "You have been on-line for 2 hours, 14 minutes."};
constexpr const char* CraftItems[] = {"Bronze Sword",   "Bronze Rapier", "Iron Dagger",
                                      "Leather Jerkin", "Steel Helm",    "Oak Shield"};
constexpr const char* Customers[] = {"Lady Ann", "Sir Gareth", "Master Elric", "Gwen"};
// "The merchant" holds three of the five places, so about 60% of visits use it and the others name
// a person.
constexpr const char* Merchants[] = {"The merchant", "The merchant", "The merchant",
                                     "Elric the smith", "Old Tom"};

std::string Num(int V) {
  return std::to_string(V);
}

} // namespace

// Both counts are raised to at least 1: Fight needs an enemy to choose, and AfterKill takes a
// remainder by FItemCount.
TRealisticLogGenerator::TRealisticLogGenerator(int EnemyCount, uint32_t Seed, int ItemCount)
    : FRng(Seed), FEnemyCount(std::max(EnemyCount, 1)), FItemCount(std::max(ItemCount, 1)),
      FClock(FirstSession) {}

// Reads Index as a number with mixed digits: material first, then kind, then ending, for 20 * 20 *
// 10 = 4,000 names before a round number is needed. Index 447 is material 7, kind 2 and ending 1,
// "Gilded Girdle of the Bear"; index 4447 is the same with " 2" behind it. As 20 is a multiple of
// 5, the lowercase rule below hits the same four materials each time, so no name turns up in two
// spellings; a material count that is no multiple of 5 would break that.
std::string TRealisticLogGenerator::ItemName(int Index) {
  const int M = Index % MaterialCount;
  const int K = Index / MaterialCount % ItemKindCount;
  const int E = Index / (MaterialCount * ItemKindCount) % EndingCount;
  const int Round = Index / (MaterialCount * ItemKindCount * EndingCount);
  std::string Name = std::string(Materials[M]) + " " + ItemKinds[K] + Endings[E];
  if (Round > 0) {
    Name += ' ';
    Name += std::to_string(Round + 1);
  }
  // Every fifth kind of loot is plain junk, written in small letters.
  if (Index % 5 == 4)
    std::transform(Name.begin(), Name.end(), Name.begin(),
                   [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; });
  return Name;
}

// The price depends on the index alone, so an item sells for the same amount on each visit.
int TRealisticLogGenerator::ItemValue(int Index) {
  // Unsigned multiplication wraps at 32 bits and scatters neighbouring indexes. Separate shifts
  // then choose the price class and the price. Index 1 gives 9 for the class and so 100 + 1255 =
  // 1355 copper. The classes cover 1 to 99 and 100 to 4999, which fits the silver limit in
  // Merchant.
  const uint32_t H = static_cast<uint32_t>(Index) * 2654435761u;
  // Most loot sells for copper alone; the rest for silver, which the log
  // writes as "N silver, M copper".
  return (H >> 8) % 10 < 6 ? 1 + static_cast<int>((H >> 12) % 99)
                           : 100 + static_cast<int>((H >> 12) % 4900);
}

// Two syllables and an ending give 20 * 20 * 8 = 3,200 names; from there on a number follows to
// keep them distinct. Index 45 takes syllables 5 and 2 and ending 0, which makes Grtha.
std::string TRealisticLogGenerator::PlayerName(int Index) {
  constexpr int S = sizeof Syllables / sizeof Syllables[0];
  constexpr int E = sizeof NameEnds / sizeof NameEnds[0];
  std::string Name =
      std::string(Syllables[Index % S]) + Syllables[Index / S % S] + NameEnds[Index / (S * S) % E];
  if (Index >= S * S * E)
    Name += std::to_string(Index / (S * S * E));
  Name[0] = static_cast<char>(Name[0] - 'a' + 'A');
  return Name;
}

// Draws anew on each call; a scene that needs the same person twice must keep the result.
std::string TRealisticLogGenerator::Someone() {
  return PlayerName(Between(0, PlayerCount - 1));
}

// The remainder 7 must match the rule for named creatures in TLogGenerator::EnemyName, here and in
// EnemyObject, or proper names would get an article.
std::string TRealisticLogGenerator::EnemySubject(int Index) {
  const std::string Name = TLogGenerator::EnemyName(Index);
  return Index % 8 == 7 ? Name : "The " + Name;
}

std::string TRealisticLogGenerator::EnemyObject(int Index) {
  const std::string Name = TLogGenerator::EnemyName(Index);
  return Index % 8 == 7 ? Name : "the " + Name;
}

// The parts may be views of temporary strings, as they are copied into the output before the call
// returns. Draws written inside the braces happen from left to right, which keeps the log
// repeatable.
void TRealisticLogGenerator::Line(std::initializer_list<std::string_view> Parts) {
  AppendStamp(*FOut, FClock);
  for (std::string_view P : Parts)
    *FOut += P;
  *FOut += "\r\n";
}

// Appends to whatever Out already holds and stops after the first step that reaches the target, so
// the text may run over by the rest of a scene. A second call continues the same session, clock
// and bag.
void TRealisticLogGenerator::Generate(std::string& Out, size_t Bytes) {
  FOut = &Out;
  const size_t Target = Out.size() + Bytes;
  while (Out.size() < Target)
    Step();
  // FOut is valid only during this call, and the caller keeps ownership of the string.
  FOut = nullptr;
}

void TRealisticLogGenerator::Step() {
  if (!FInSession) {
    StartSession();
    return;
  }
  // A scene is never cut short: the session closes at the first step after its time is up.
  if (FClock >= FSessionEnd) {
    EndSession();
    return;
  }
  // Per thousand steps; sales come out at about 15,000 per 200 MB.
  const int R = Between(0, 999);
  // The bounds are running totals: 575 fights, 40 rests, 240 chats, 95 system lines, 13 zone
  // changes, 17 locations, 2 sales and 18 crafting runs. Widening one scene takes its share from
  // the next unless all later bounds move too.
  if (R < 575)
    Fight();
  else if (R < 615)
    Rest();
  else if (R < 855)
    Chat();
  else if (R < 950)
    SystemLine();
  else if (R < 963)
    ChangeZone();
  else if (R < 980)
    Location();
  else if (R < 982)
    Merchant();
  else
    Crafting();
}

void TRealisticLogGenerator::StartSession() {
  *FOut += "\r\n";
  AppendHeader(*FOut, "Opened", FClock);
  FInSession = true;
  FSessionEnd = FClock + Between(45 * 60, 4 * 3600);
  FWeapon = Between(0, static_cast<int>(std::size(Weapons)) - 1);
  // The clock has not moved since the header, so the greeting, the region line and the guild
  // message share its second.
  Line({"Welcome to Dark Age of Camelot, ", Me, "!"});
  Line({"(Region) You have entered ", Zones[FZone], "."});
  Line({"Your guild's message: Raid on Caer Benowyc this Sunday night, bring potions."});
  Tick(Between(1, 4));
  // From none to four logins, all in the same second, each by a player drawn separately.
  for (int I = Between(0, 4); I > 0; --I)
    Line({Someone(), " has logged in."});
  Location();
  Line({"You wield the ", Weapons[FWeapon], "."});
}

void TRealisticLogGenerator::EndSession() {
  Tick(Between(1, 20));
  Line({"You sit down.  Type '/stand' or move to stand up."});
  Tick(Between(2, 30));
  // The header is dated from FClock, so it has to be written before the jump to the next session.
  AppendHeader(*FOut, "Closed", FClock);
  FInSession = false;
  // In 70% of cases the break is 14 to 22 hours: a session closed at 22:00 is followed by one
  // between 12:00 and 20:00 the next day. Otherwise it is 2 to 5 hours.
  FClock += Chance(70) ? Between(14 * 3600, 22 * 3600) : Between(2 * 3600, 5 * 3600);
}

void TRealisticLogGenerator::Fight() {
  // Each fight draws from all enemies, with no round and no memory of the last ones, so a short
  // log may repeat some names and leave others out.
  const int E = Between(0, FEnemyCount - 1);
  Tick(Between(2, 25));
  if (Chance(30)) {
    Line({"You examine ", EnemyObject(E), ".  It is aggressive towards you."});
    Tick(Between(0, 2));
  } else if (Chance(50)) {
    Line({"You target ", EnemyObject(E), "."});
  }
  if (Chance(60))
    Line({"You enter combat mode and target [", EnemyObject(E), "]"});
  if (Chance(5)) {
    Line({"You shoot ", EnemyObject(E), " with your bow and hit for ", Num(Between(20, 90)),
          " damage!"});
    Tick(Between(2, 4));
    if (Chance(20))
      Line({"Your target is not in view!"});
  }
  // Decided once per fight, so other players take part in all its rounds or in none.
  const bool Group = Chance(40);
  for (int Rounds = Between(4, 14); Rounds > 0; --Rounds) {
    // One tick covers the whole round: the swings of player, enemy and group carry the same time,
    // unless a chat line below moves the clock on.
    Tick(Between(2, 4));
    PlayerSwing(E);
    if (Chance(75))
      EnemySwing(E);
    if (Group)
      GroupSwing(E);
    if (Chance(3))
      Line({"You are healed by ", Someone(), " for ", Num(Between(40, 300)), " hit points."});
    if (Chance(6))
      Chat();
  }
  // Checked after the last round. A death skips AfterKill, so there is no dying enemy, no
  // experience and no loot from this fight.
  if (Chance(1)) {
    Line({"You have died.  Type '/release' to return to your last bind point."});
    Tick(Between(5, 40));
    Line({"You release your corpse and return to your bind point."});
    Line({"You stand up."});
    return;
  }
  AfterKill(E);
  if (Chance(30))
    Rest();
}

// Writes one swing, either announced with a style (45%) or plain. Only swings that end in a hit
// may add an extra damage line.
void TRealisticLogGenerator::PlayerSwing(int E) {
  const std::string Obj = EnemyObject(E);
  const char* Weapon = Weapons[FWeapon];
  if (Chance(45)) {
    const char* Style = Pick(Styles);
    Line({"You prepare to perform a ", Style, "!"});
    // The chances are taken in turn from what is left. Of 1,000 styled swings about 30 stop at
    // fatigue, 29 at the wrong order, 94 fail, 102 are evaded and 745 are performed, half of them
    // with a bonus in brackets.
    if (Chance(3)) {
      Line({"You are too fatigued to perform ", Style, "!"});
      return;
    }
    if (Chance(3)) {
      Line({"You must perform the ", Pick(Styles), " style before this one!"});
      return;
    }
    // Failing the style does not end the swing: no return here, so the ordinary hit line still
    // follows.
    if (Chance(10)) {
      Line({"You fail to execute your ", Style, "!"});
    } else if (Chance(12)) {
      Line({"You attack ", Obj, " with your ", Weapon, " and ", Obj, " evades your attack!"});
      return;
    } else if (Chance(50)) {
      Line({"You perform your ", Style, " perfectly!"});
    } else {
      Line({"You perform your ", Style, " perfectly! (+", Num(Between(10, 60)), ")"});
    }
    Line({"You attack ", Obj, " with your ", Weapon, " and hit for ", Num(Between(30, 140)),
          " damage!"});
    if (Chance(25))
      Line({"You hit ", Obj, " for ", Num(Between(3, 25)), " extra damage!"});
    return;
  }
  // Out of 100 plain swings 70 hit, 10 miss, 7 are evaded, 7 parried and 6 blocked. The last three
  // name the enemy twice in one line, unlike the short forms of TLogGenerator.
  const int R = Between(0, 99);
  if (R < 70)
    Line({"You attack ", Obj, " with your ", Weapon, " and hit for ", Num(Between(12, 80)),
          " damage!"});
  else if (R < 80)
    Line({"You miss!"});
  else if (R < 87)
    Line({"You attack ", Obj, " with your ", Weapon, " and ", Obj, " evades your attack!"});
  else if (R < 94)
    Line({"You attack ", Obj, " with your ", Weapon, " and ", Obj, " parries your attack!"});
  else
    Line({"You attack ", Obj, " with your ", Weapon, " and ", Obj, " blocks your attack!"});
  // Must use the same bound as the hit above, or extra damage could follow a miss.
  if (R < 70 && Chance(10))
    Line({"You hit ", Obj, " for ", Num(Between(3, 25)), " extra damage!"});
}

void TRealisticLogGenerator::EnemySwing(int E) {
  const std::string Sub = EnemySubject(E);
  // Shares of 100: 55 hits, 12 blocked, 10 parried, 8 evaded and 15 misses.
  const int R = Between(0, 99);
  if (R < 55) {
    const std::string Damage = Num(Between(4, 60));
    // One hit in ten shows a reduction in brackets, as in "for 25 (-3) damage!". The two numbers
    // are drawn separately, so the damage is not lowered by it.
    if (Chance(10))
      Line({Sub, " hits your ", Pick(Locations), " for ", Damage, " (-", Num(Between(1, 9)),
            ") damage!"});
    else
      Line({Sub, " hits your ", Pick(Locations), " for ", Damage, " damage!"});
  } else if (R < 67) {
    Line({Sub, " attacks you and you block the blow!"});
  } else if (R < 77) {
    Line({Sub, " attacks you and you parry the blow!"});
  } else if (R < 85) {
    Line({Sub, " attacks you and you evade the blow!"});
  } else {
    Line({Sub, " attacks you and misses!"});
  }
  // Independent of how the swing went, so it can follow a miss as well as a hit.
  if (Chance(4))
    Line({Sub, " is stunned!"});
}

// What the others in the group do: none of it is the player's.
void TRealisticLogGenerator::GroupSwing(int E) {
  // Drawn ahead of the switch, so a name is used up even in the cases that do not print one.
  const std::string Who = Someone();
  switch (Between(0, 5)) {
  case 0:
    Line({Who, " attacks ", EnemyObject(E), " and hits!"});
    break;
  case 1:
    Line({EnemySubject(E), " attacks ", Who, " and misses!"});
    break;
  case 2:
    Line({EnemySubject(E), " hits ", Who, " for ", Num(Between(4, 60)), " damage!"});
    break;
  case 3:
    // Article looks at the first letter: "an Ice Bolt" but "a Fire Blast".
    Line({Who, " casts ", Article(Pick(Spells)), " spell!"});
    break;
  case 4:
    Line({"You begin casting ", Article(Pick(Spells)), " spell."});
    break;
  // One round in six the group writes nothing.
  default:
    break;
  }
}

// Writes the death first, then the rewards, each on its own chance, and last the loot. Lines
// before the loot share one second.
void TRealisticLogGenerator::AfterKill(int E) {
  Tick(Between(0, 3));
  Line({EnemySubject(E), " dies!"});
  const int Xp = Between(300, 60000);
  if (Chance(40))
    Line({"You get ", Thousands(Xp), " experience points. (", Thousands(Xp / 5), " camp bonus)"});
  else
    Line({"You get ", Thousands(Xp), " experience points."});
  if (Chance(3))
    Line({"You get ", Num(Between(1, 40)), " realm points!"});
  if (Chance(2))
    Line({"You get ", Num(Between(1, 5)), " bounty points!"});
  // Half of the kills give copper alone, 30% of the other half, so 15% in all, give silver and
  // copper, and 35% give no coins.
  if (Chance(50))
    Line({"You pick up ", Num(Between(1, 99)), " copper pieces."});
  else if (Chance(30))
    Line({"You pick up ", Num(Between(1, 9)), " silver, ", Num(Between(1, 99)), " copper pieces."});
  // 45% of kills drop one to three items. With plenty of items enemy 10 draws from 40 to 44 and
  // enemy 11 from 44 to 48, so item 44 falls from both; a small FItemCount folds these ranges onto
  // each other.
  for (int Drops = Chance(45) ? Between(1, 3) : 0; Drops > 0; --Drops) {
    // Each kind of enemy has its own few items, shared with its neighbours.
    const int Item = (E * 4 + Between(0, 4)) % FItemCount;
    const std::string Name = ItemName(Item);
    Tick(Between(0, 2));
    Line({EnemySubject(E), " drops ", Article(Name), "."});
    // Three drops in four go to the player. Half of the rest, one in eight overall, is taken by
    // someone else, and the others get no further line.
    if (Chance(75)) {
      Line({"You get ", Article(Name), " and put it in your backpack."});
      // The bag keeps the index, from which Merchant gets both name and price. Once it is full the
      // pickup line is still written, but the item will not be sold.
      if (FBagCount < static_cast<int>(std::size(FBag)))
        FBag[FBagCount++] = Item;
    } else if (Chance(50)) {
      Line({Someone(), " picks up ", Article(Name), "."});
    }
  }
}

void TRealisticLogGenerator::Rest() {
  Tick(Between(1, 5));
  Line({"You sit down.  Type '/stand' or move to stand up."});
  // Up to three chat or system lines appear between sitting down and standing up, and each of them
  // moves the clock further.
  for (int I = Between(0, 3); I > 0; --I) {
    Tick(Between(5, 30));
    if (Chance(50))
      Chat();
    else
      SystemLine();
  }
  Tick(Between(10, 90));
  Line({"You stand up."});
}

void TRealisticLogGenerator::Chat() {
  // May be 0, so a chat line can share its second with the line before.
  Tick(Between(0, 20));
  const std::string Who = Someone();
  const char* What = Pick(Phrases);
  // Shares of 100: 30 on a random channel, 20 said aloud, 10 received and 6 sent privately, 3 said
  // by the player, 3 to all, 10 emotes, 8 shouts and 10 for the guild. As the guild is also one of
  // the seven channels, it gets about 14 in total.
  const int R = Between(0, 99);
  if (R < 30)
    Line({Pick(Channels), Who, ": ", What});
  else if (R < 50)
    Line({Who, " says, \"", What, "\""});
  else if (R < 60)
    Line({"@@", Who, " sends, \"", What, "\""});
  else if (R < 66)
    Line({"@@You send, \"", What, "\" to ", Who});
  else if (R < 69)
    Line({"@@You say, \"", What, "\""});
  else if (R < 72)
    Line({"[ALL]:  ]", What});
  else if (R < 82)
    Line({Who, Pick(Emotes)});
  else if (R < 90)
    Line({Who, " shouts, \"", What, "\""});
  else
    Line({"@@[Guild] ", Who, ": ", What});
}

void TRealisticLogGenerator::SystemLine() {
  Tick(Between(1, 30));
  const int R = Between(0, 99);
  if (R < 55)
    Line({Pick(SystemTexts)});
  else if (R < 65)
    Line({Someone(), " has logged in."});
  else if (R < 72)
    Line({Someone(), " has logged out."});
  else if (R < 80)
    Line({Someone(), Chance(50) ? " has joined your group." : " has left your group."});
  else if (R < 88)
    Line({"You cast ", Article(Pick(Spells)), " spell!"});
  else if (R < 92)
    Line({"You have reached level ", Num(Between(2, 50)), "!"});
  else
    Line({"The ", Pick(Spells), " spell wears off."});
}

void TRealisticLogGenerator::ChangeZone() {
  Tick(Between(30, 300));
  Line({"(Region) You have left ", Zones[FZone], "."});
  // Moves 1 to 15 places on among 16 zones, so the player never enters the zone just left. From
  // zone 14 a draw of 4 gives 19, which wraps to zone 3.
  FZone = (FZone + 1 + Between(0, static_cast<int>(std::size(Zones)) - 2)) %
          static_cast<int>(std::size(Zones));
  Tick(Between(1, 4));
  Line({"(Region) You have entered ", Zones[FZone], "."});
  if (Chance(50))
    Location();
}

void TRealisticLogGenerator::Location() {
  Tick(Between(1, 10));
  // The leading blank is part of the line's text and comes on top of the one that ends the stamp.
  Line({" In ", Zones[FZone], ": loc=", Num(Between(1000, 65000)), ",", Num(Between(1000, 65000)),
        ",", Num(Between(0, 9000)), " dir=", Num(Between(0, 4095))});
}

// Sells what the player picked up since the last visit, or, with an empty
// bag, what a player keeps in the vault.
void TRealisticLogGenerator::Merchant() {
  Tick(Between(30, 120));
  // Drawn once, so the whole bag goes to one buyer.
  const char* Who = Pick(Merchants);
  // Fills an empty bag with 3 to 20 random items, repeats allowed. The loop has no bound check of
  // its own, so FBag must keep room for at least 20.
  if (FBagCount == 0)
    for (int I = Between(3, 20); I > 0; --I)
      FBag[FBagCount++] = Between(0, FItemCount - 1);
  for (int I = 0; I < FBagCount; ++I) {
    const int Value = ItemValue(FBag[I]);
    const std::string Name = ItemName(FBag[I]);
    Tick(Between(1, 4));
    // 1355 copper reads "13 silver, 55 copper", and an even 300 reads "3 silver, 0 copper".
    if (Value >= 100)
      Line({Who, " gives you ", Num(Value / 100), " silver, ", Num(Value % 100), " copper for the ",
            Name, "."});
    else
      Line({Who, " gives you ", Num(Value), " copper for the ", Name, "."});
  }
  // Without this the next visit would sell the same items again.
  FBagCount = 0;
}

void TRealisticLogGenerator::Crafting() {
  // One item is made for the whole run, so order, attempts and results all name the same thing.
  const char* Item = Pick(CraftItems);
  Tick(Between(20, 120));
  Line({"You have been asked to make a ", Item, " for ", Pick(Customers), "."});
  for (int I = Between(3, 12); I > 0; --I) {
    Line({"You begin to work on the ", Item, "."});
    Tick(Between(6, 15));
    // A failure skips the rest of the pass, including the skill and metal bar lines.
    if (Between(0, 99) < 8) {
      Line({"You fail to make the ", Item, "!"});
      continue;
    }
    // A separate draw from the failure test, so the bounds hold as written: 33% of the pieces get
    // 94 and 2% get 100. A draw of 52 passes two bounds and gives 96.
    constexpr int Below[] = {33, 52, 68, 81, 91, 98, 100}; // cumulative, for 94..100
    const int Quality =
        94 + static_cast<int>(std::upper_bound(Below, Below + 7, Between(0, 99)) - Below);
    Line({"You successfully make ", Article(Item), "!  (", Num(Quality), ")"});
    if (Chance(30))
      Line({"You gain skill in Weaponcraft! (", Num(Between(100, 900)), ")"});
    Line({"You lose ", Num(Between(1, 4)), " Bronze Metal Bars."});
  }
  // The customer is drawn again here and may differ from the one who placed the order.
  if (Chance(20))
    Line({"Master Tanner says, \"", Pick(Customers), " wants ", Article(Item),
          " made for the guild.\""});
  if (Chance(5))
    Line({"You must talk to your Order Trainer to raise your Weaponcraft skill any further."});
}

// Uses a new generator with the default number of items, so equal arguments give the same text
// from the first session on. The extra 4096 bytes allow for the last scene running past Bytes, and
// beyond that the string grows by itself.
std::string GenerateRealisticLog(size_t Bytes, int EnemyCount, uint32_t Seed) {
  std::string Out;
  Out.reserve(Bytes + 4096);
  TRealisticLogGenerator(EnemyCount, Seed).Generate(Out, Bytes);
  return Out;
}

} // namespace kelvo::bench
