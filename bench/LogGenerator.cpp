/*
 * Writes an invented game chat log into the caller's string, driven by one seeded random generator
 * and a simulated clock. Generate repeats Step, which opens a session, closes one whose time is
 * up, or draws one scene such as a fight or a sale. Scenes move the clock with Tick and write
 * through Line, which stamps the text with that clock. Clock, zone, weapon and enemy order live on
 * from one Generate call to the next. Adding, removing or reordering a random draw changes
 * everything written after it.
 */
#include "LogGenerator.h"

#include "LogText.h"

#include <algorithm>
#include <iterator>

namespace kelvo::bench {

namespace {

// Saturday, 1 January 2005, 19:12:00: the first session opens here.
constexpr int64_t FirstSession = 12784 * SecsPerDay + 19 * 3600 + 12 * 60;

// Creature names: adjective and kind, then a made-up word when the pairs run out.
constexpr const char* Adjectives[] = {
    "young",  "old",     "mossy",   "rotting", "feral",    "giant",  "pale",    "ragged",
    "hungry", "ancient", "cunning", "savage",  "grizzled", "lesser", "greater", "wild",
    "black",  "red",     "dusky",   "sickly",  "restless", "frost",  "cave",    "river"};
constexpr const char* Kinds[] = {
    "goblin", "boar",   "wolf",      "skeleton",   "bandit", "spider", "troll", "bear",
    "wight",  "badger", "scavenger", "brigand",    "kobold", "ghoul",  "hound", "wraith",
    "sprite", "lizard", "cutpurse",  "highwayman", "ogre",   "mauler", "raven", "toad"};
// Two-letter syllables: concatenations of them read back one way only.
constexpr const char* Syllables[] = {"ka", "ro", "th", "ul", "me", "gr", "an", "di", "vo", "sk",
                                     "ar", "ne", "lo", "br", "ig", "ze", "ha", "mo", "ru", "el"};
// Serves as the number base in EnemyName, where each syllable is one digit.
constexpr int SyllableCount = sizeof Syllables / sizeof Syllables[0];

constexpr const char* Styles[] = {"Backstab", "Hamstring", "Side Slash", "Crushing Blow",
                                  "Lunge",    "Garrote",   "Flame Cut",  "Low Sweep"};
constexpr const char* Weapons[] = {"long sword", "broadsword", "dagger", "war hammer", "spear"};
// Repeats are weights: torso holds 3 of the 12 places and so gets a quarter of the hits, head only
// one in twelve.
constexpr const char* Locations[] = {"torso", "torso", "torso", "arm",  "arm",  "leg",
                                     "leg",   "head",  "hand",  "hand", "foot", "foot"};
// A small pool: every new name and every sale touches Items.ini.
constexpr const char* Items[] = {"Rusty Sword", "Bronze Key",  "Wolf Pelt",   "Bear Claw",
                                 "Goblin Ear",  "Cracked Gem", "Silk Thread", "Sword of the Bear",
                                 "torn cloth",  "Apple"};
// Prices in copper, matched to Items by position: entry 5 makes a Cracked Gem worth 120. A new
// item needs its value at the same place, as Merchant indexes both tables with one draw.
constexpr int ItemValues[] = {35, 12, 48, 20, 5, 120, 16, 230, 1, 2};
constexpr const char* Zones[] = {"Camelot Hills", "Salisbury Plains", "Black Mountains South",
                                 "Lyonesse",      "Cornwall",         "Avalon Marsh",
                                 "Forest Sauvage"};
constexpr const char* Players[] = {"Anna", "Brom", "Cedric", "Dunla", "Elwyn", "Fara"};
constexpr const char* Phrases[] = {"anyone up for a group?",
                                   "inc!",
                                   "brb, food",
                                   "thanks for the heal",
                                   "where is the bind stone?",
                                   "lol",
                                   "grats on the level",
                                   "need a rez here",
                                   "pull the next one",
                                   "out of power, sitting"};
constexpr const char* CraftItems[] = {"Bronze Sword", "Iron Dagger", "Leather Jerkin", "Steel Helm",
                                      "Oak Shield"};
constexpr const char* Customers[] = {"Lady Ann", "Sir Bors", "Master Elric", "Gwen"};

} // namespace

// A count of zero or less becomes 1, because Fight takes remainders by the number of enemies. The
// shuffle already uses up draws, so the first scene depends on EnemyCount as well as on Seed.
TLogGenerator::TLogGenerator(int EnemyCount, uint32_t Seed)
    : FRng(Seed), FEnemyCount(std::max(EnemyCount, 1)), FClock(FirstSession) {
  FOrder.resize(static_cast<size_t>(FEnemyCount));
  for (int I = 0; I < FEnemyCount; ++I)
    FOrder[static_cast<size_t>(I)] = I;
  // Fisher-Yates with our own draws: std::shuffle may differ between libraries.
  for (size_t I = FOrder.size(); I > 1; --I)
    std::swap(FOrder[I - 1], FOrder[Next() % I]);
}

// Indexes 7, 15, 23 and so on are named creatures, the rest get an adjective and a kind. Creature
// names contain a blank and named ones do not, so the two groups cannot collide.
std::string TLogGenerator::EnemyName(int Index) {
  if (Index % 8 == 7) {
    // Named creatures: three syllables and a closing letter, capitalised.
    int J = Index / 8;
    std::string Name;
    // Writes J in base 20, lowest digit first and always three digits long. Index 15 gives J = 1,
    // the syllables ro, ka, ka and the name Rokakak.
    for (int I = 0; I < 3; ++I, J /= SyllableCount)
      Name += Syllables[J % SyllableCount];
    // J = 8000 leaves 1 after the three divisions and gives Kakaka1k.
    if (J > 0)
      Name += std::to_string(J); // only past 8,000 named ones
    Name += "k";
    Name[0] = static_cast<char>(Name[0] - 'a' + 'A');
    return Name;
  }
  constexpr int A = sizeof Adjectives / sizeof Adjectives[0];
  constexpr int K = sizeof Kinds / sizeof Kinds[0];
  // Closes the gaps the named creatures leave, so J counts on without a hole: index 6 gives 6 and
  // index 8 gives 7. Index 30 gives 27, which is adjective 3 and kind 1, "rotting boar".
  const int J = Index / 8 * 7 + Index % 8;
  std::string Name = std::string(Adjectives[J % A]) + " " + Kinds[J / A % K];
  // Past the adjective-kind pairs a clan word follows, in bijective base 20.
  int C = J / (A * K);
  if (C > 0)
    Name += ' ';
  // Taking 1 off before each division means there is no zero digit, so no two values of C share a
  // word: 1 is ka, 20 is el and 21 is kaka.
  for (; C > 0; C = (C - 1) / SyllableCount)
    Name += Syllables[(C - 1) % SyllableCount];
  return Name;
}

// The test for a named creature repeats the one in EnemyName; they must change together, or a
// proper name would get an article.
TLogGenerator::TEnemy TLogGenerator::EnemyFor(int Index) const {
  return {EnemyName(Index), Index % 8 == 7};
}

std::string TLogGenerator::Subject(const TEnemy& E) {
  return E.Named ? E.Name : "The " + E.Name;
}
std::string TLogGenerator::Object(const TEnemy& E) {
  return E.Named ? E.Name : "the " + E.Name;
}

void TLogGenerator::Stamp() {
  AppendStamp(*FOut, FClock);
}

void TLogGenerator::Line(std::string_view Text) {
  Stamp();
  *FOut += Text;
  *FOut += "\r\n";
}

// Callers draw random numbers inside the braces. A braced list is evaluated left to right, so
// these draws keep a fixed order, which plain function arguments would not promise. The views may
// point at temporary strings, since those last until the call is over.
void TLogGenerator::Line(std::initializer_list<std::string_view> Parts) {
  Stamp();
  for (std::string_view P : Parts)
    *FOut += P;
  *FOut += "\r\n";
}

void TLogGenerator::Header(std::string_view Word) {
  AppendHeader(*FOut, Word, FClock);
}

// Target counts from the present size, so text already in Out is kept and not counted. The length
// is tested between steps only: the step that crosses it is finished first, so the log may run
// over by most of a fight.
void TLogGenerator::Generate(std::string& Out, size_t Bytes) {
  FOut = &Out;
  const size_t Target = Out.size() + Bytes;
  while (Out.size() < Target)
    Step();
  // Out belongs to the caller, so the pointer is dropped here. The scene methods write through it
  // and can run only inside Generate.
  FOut = nullptr;
}

void TLogGenerator::Step() {
  if (!FInSession) {
    StartSession();
    return;
  }
  // Tested between scenes only, so a fight may run past FSessionEnd.
  if (FClock >= FSessionEnd) {
    EndSession();
    return;
  }
  // One draw picks the scene against running totals: 83% fights, 6% rests, 5% chatter, 1.5% zone
  // changes, 2% locations, 0.5% sales and 2% crafting.
  const int R = Between(0, 999);
  if (R < 830)
    Fight();
  else if (R < 890)
    Rest();
  else if (R < 940)
    Chatter();
  else if (R < 955)
    ChangeZone();
  else if (R < 975)
    Location();
  else if (R < 980)
    Merchant();
  else
    Crafting();
}

void TLogGenerator::StartSession() {
  *FOut += "\r\n";
  Header("Opened");
  FInSession = true;
  // At least 45 minutes, far more than the few seconds this method spends, so at least one scene
  // follows before the session closes.
  FSessionEnd = FClock + Between(45 * 60, 4 * 3600);
  FWeapon = Between(0, static_cast<int>(std::size(Weapons)) - 1);
  Tick(Between(1, 4));
  // FZone is kept from the session before, so the player comes back where they left; only the
  // weapon is drawn anew.
  Line({"(Region) You have entered ", Zones[FZone], "."});
  Location();
  Line({"You wield the ", Weapons[FWeapon], "."});
  if (Chance(40))
    Line({"@@[Guild] ", Pick(Players), ": \"evening all\""});
}

void TLogGenerator::EndSession() {
  Tick(Between(1, 20));
  Line("You sit down.  Type '/stand' or move to stand up.");
  Tick(Between(2, 30));
  // Must come before the clock jumps below, since the header takes its date and time from FClock.
  Header("Closed");
  FInSession = false;
  // The next evening, or a few hours later the same night.
  FClock += Chance(70) ? Between(14 * 3600, 22 * 3600) : Between(2 * 3600, 5 * 3600);
}

void TLogGenerator::Fight() {
  int Index;
  // Some 15% of fights go back to a recent enemy without moving FOrderPos, so the round through
  // FOrder still skips nobody.
  if (FRecentCount > 0 && Chance(15)) {
    Index = FRecent[Next() % static_cast<uint32_t>(FRecentCount)];
  } else {
    Index = FOrder[FOrderPos];
    FOrderPos = (FOrderPos + 1) % FOrder.size();
    // The first eight new enemies fill the slots in order; later ones each overwrite a random
    // slot.
    FRecent[FRecentCount < 8 ? FRecentCount++ : Next() % 8] = Index;
  }
  const TEnemy E = EnemyFor(Index);
  Tick(Between(2, 25));
  if (Chance(30)) {
    Line({"You examine ", Object(E), ".  It is aggressive towards you."});
    Tick(Between(0, 2));
  } else if (Chance(50)) {
    Line({"You target [", Object(E), "]"});
  }
  if (Chance(60))
    Line({"You enter combat mode and target [", Object(E), "]"});
  if (Chance(5)) {
    Line({"You shoot ", Object(E), " with your bow and hit for ", std::to_string(Between(20, 90)),
          " damage!"});
    Tick(Between(2, 4));
    if (Chance(20))
      Line("Your target is not in view!");
  }
  // An add joins in now and then: another name attacks a few times.
  std::string AddName;
  // AddName stays empty in the other 92% of fights, which tells the loop below that there is no
  // add.
  if (Chance(8))
    AddName = Subject(EnemyFor(static_cast<int>(Next() % static_cast<uint32_t>(FEnemyCount))));

  // Seconds left until the next swing of the player and of the enemy.
  int Mine = Between(0, 2);
  int Theirs = Between(0, 3);
  // Only the player's swings count towards Rounds; the enemy may swing more or less often.
  const int Rounds = Between(3, 12);
  for (int Swings = 0; Swings < Rounds;) {
    // Jumps straight to the nearer swing. With Mine at 3 and Theirs at 2 the clock moves 2
    // seconds, the enemy swings and the player has 1 second left. If both reach 0 together, both
    // swing in the same second, the player first.
    const int Step = std::min(Mine, Theirs);
    Tick(Step);
    Mine -= Step;
    Theirs -= Step;
    if (Mine == 0) {
      PlayerSwing(E);
      ++Swings;
      Mine = Between(3, 4);
    }
    if (Theirs == 0) {
      EnemySwing(E);
      Theirs = Between(2, 4);
    }
    if (!AddName.empty() && Chance(25))
      Line({AddName,
            Chance(50) ? " attacks you and misses!" : " attacks you and you block the blow!"});
    if (Chance(2))
      Line({"You are healed by ", Pick(Players), " for ", std::to_string(Between(40, 300)),
            " hit points."});
    if (Chance(1))
      Line({"You cast a Minor Heal spell!"});
  }
  // Death leaves before AfterKill, so this enemy neither dies nor gives points or loot.
  if (Chance(1)) {
    Line("You have died.  Type '/release' to return to your last bind point.");
    Tick(Between(5, 40));
    Line("You stand up.");
    return;
  }
  AfterKill(E);
  if (Chance(35))
    Rest();
}

void TLogGenerator::PlayerSwing(const TEnemy& E) {
  const std::string Obj = Object(E);
  const char* Weapon = Weapons[FWeapon];
  if (Chance(35)) {
    const char* Style = Pick(Styles);
    Line({"You prepare to perform a ", Style, "!"});
    // Each chance applies to what the tests before it left over. Of 1,000 styled swings about 40
    // end in fatigue, 29 in the wrong order, 112 fail, 123 miss or are evaded, and 697 are
    // performed.
    if (Chance(4)) {
      Line({"You are too fatigued to perform ", Style, "."});
      return;
    }
    if (Chance(3)) {
      Line({"You must perform the ", Pick(Styles), " style before this one!"});
      return;
    }
    // A failed style does not return: like a performed one it goes on to the hit line below.
    if (Chance(12)) {
      Line({"You fail to execute your ", Style, "."});
    } else if (Chance(15)) {
      Line(Chance(50) ? Subject(E) + " evades your attack!" : "You miss!");
      return;
    } else {
      Line({"You perform your ", Style, " perfectly! (+", std::to_string(Between(10, 60)), ")"});
    }
    Line({"You attack ", Obj, " with your ", Weapon, " and hit for ",
          std::to_string(Between(30, 140)), " damage!"});
    if (Chance(25))
      Line({"You hit ", Obj, " for ", std::to_string(Between(3, 25)), " extra damage!"});
    return;
  }
  // A swing without a style hits in 72% of cases, misses in 10%, and is evaded, parried or blocked
  // in 6% each.
  const int R = Between(0, 99);
  if (R < 72)
    Line({"You attack ", Obj, " with your ", Weapon, " and hit for ",
          std::to_string(Between(12, 80)), " damage!"});
  else if (R < 82)
    Line("You miss!");
  else if (R < 88)
    Line({Subject(E), " evades your attack!"});
  else if (R < 94)
    Line({Subject(E), " parries your attack!"});
  else
    Line({Subject(E), " blocks your attack!"});
  // The second chance is drawn only after a hit, so a miss uses one draw less.
  if (R < 72 && Chance(10))
    Line({"You hit ", Obj, " for ", std::to_string(Between(3, 25)), " extra damage!"});
}

void TLogGenerator::EnemySwing(const TEnemy& E) {
  const std::string Sub = Subject(E);
  // Out of 100 swings 55 hit, 12 are blocked, 10 parried, 8 evaded and 15 miss.
  const int R = Between(0, 99);
  if (R < 55) {
    const int Damage = Between(4, 60);
    if (Chance(10))
      Line({Sub, " hits your ", Pick(Locations), " for ", std::to_string(Damage), " (-",
            std::to_string(Between(1, 9)), ") damage!"});
    else
      Line({Sub, " hits your ", Pick(Locations), " for ", std::to_string(Damage), " damage!"});
  } else if (R < 67) {
    Line({Sub, " attacks you and you block the blow!"});
  } else if (R < 77) {
    Line({Sub, " attacks you and you parry the blow!"});
  } else if (R < 85) {
    Line({Sub, " attacks you and you evade the blow!"});
  } else {
    Line({Sub, " attacks you and misses!"});
  }
}

void TLogGenerator::AfterKill(const TEnemy& E) {
  Tick(Between(0, 3));
  Line({Subject(E), " dies!"});
  const int Xp = Between(300, 60000);
  // The bonus is a fifth of Xp in whole numbers: 12,345 points show a bonus of 2,469.
  if (Chance(30))
    Line({"You get ", Thousands(Xp), " experience points. (", Thousands(Xp / 5), " camp bonus)"});
  else
    Line({"You get ", Thousands(Xp), " experience points."});
  if (Chance(2))
    Line({"You get ", std::to_string(Between(1, 40)), " realm points!"});
  if (Chance(2))
    Line({"You get ", std::to_string(Between(1, 5)), " bounty points!"});
  if (Chance(30))
    Line({"You pick up ", std::to_string(Between(1, 40)), " copper pieces."});
  if (Chance(25)) {
    const char* Item = Pick(Items);
    Tick(Between(0, 2));
    Line({Subject(E), " drops ", Article(Item), "."});
    // The pickup repeats the item of the drop line and can only follow one.
    if (Chance(70)) {
      Tick(Between(1, 5));
      Line({"You get ", Article(Item), " and put it in your backpack."});
    }
  }
}

// The sitting and standing lines come as a pair, with at most one chat line between them.
void TLogGenerator::Rest() {
  Tick(Between(1, 5));
  Line("You sit down.  Type '/stand' or move to stand up.");
  Tick(Between(10, 90));
  if (Chance(30))
    Chatter();
  Line("You stand up.");
}

void TLogGenerator::Chatter() {
  Tick(Between(1, 30));
  // Speaker and text are drawn before the form is chosen, even for forms that name nobody, so a
  // chat line uses the same number of draws whatever its form.
  const char* Who = Pick(Players);
  const char* What = Pick(Phrases);
  switch (Between(0, 6)) {
  case 0:
    Line({"@@You say, \"", What, "\""});
    break;
  case 1:
    Line({"@@", Who, " says, \"", What, "\""});
    break;
  case 2:
    Line({"@@[Guild] ", Who, ": \"", What, "\""});
    break;
  case 3:
    Line({"[Party] ", Who, ": \"", What, "\""});
    break;
  case 4:
    Line({"@@You send, \"", What, "\" to ", Who});
    break;
  case 5:
    Line({"@@", Who, " sends, \"", What, "\""});
    break;
  default:
    Line({"[ALL]:  ]", What});
    break;
  }
}

void TLogGenerator::ChangeZone() {
  Tick(Between(30, 300));
  Line({"(Region) You have left ", Zones[FZone], "."});
  // The step forward is 1 to 6 among 7 zones, so the new zone always differs from the old one.
  // From zone 5 a draw of 3 gives 9, which wraps to zone 2.
  FZone = (FZone + 1 + Between(0, static_cast<int>(std::size(Zones)) - 2)) %
          static_cast<int>(std::size(Zones));
  Tick(Between(1, 4));
  Line({"(Region) You have entered ", Zones[FZone], "."});
  if (Chance(50))
    Location();
}

void TLogGenerator::Location() {
  Tick(Between(1, 10));
  // The text starts with a blank of its own, so two blanks follow the bracket of the stamp.
  Line({" In ", Zones[FZone], ": loc=", std::to_string(Between(1000, 65000)), ",",
        std::to_string(Between(1000, 65000)), ",", std::to_string(Between(0, 9000)),
        " dir=", std::to_string(Between(0, 4095))});
}

// Sells one to three random entries of Items; what AfterKill put in the backpack plays no part
// here.
void TLogGenerator::Merchant() {
  Tick(Between(30, 120));
  for (int I = Between(1, 3); I > 0; --I) {
    const size_t Item = Next() % std::size(Items);
    Tick(Between(1, 4));
    // From 100 copper on the price is split: 230 reads "2 silver, 30 copper", while 35 stays "35
    // copper".
    if (ItemValues[Item] >= 100)
      Line({"The merchant gives you ", std::to_string(ItemValues[Item] / 100), " silver, ",
            std::to_string(ItemValues[Item] % 100), " copper for the ", Items[Item], "."});
    else
      Line({"The merchant gives you ", std::to_string(ItemValues[Item]), " copper for the ",
            Items[Item], "."});
  }
}

void TLogGenerator::Crafting() {
  const char* Item = Pick(CraftItems);
  Tick(Between(20, 120));
  Line({"You have been asked to make a ", Item, " for ", Pick(Customers), "."});
  for (int I = Between(3, 12); I > 0; --I) {
    Tick(Between(6, 15));
    const int R = Between(0, 99);
    if (R < 8) {
      Line({"You fail to make the ", Item, "."});
      continue;
    }
    // Mostly low qualities; a masterpiece is rare.
    constexpr int Below[] = {33, 52, 68, 81, 91, 98, 100}; // cumulative, for 94..100
    // Counts the bounds that are not above R. R = 33 passes one bound and gives 95; R = 99 passes
    // six and gives 100. As values below 8 were failures, 94 covers only 8 to 32.
    const int Quality = 94 + static_cast<int>(std::upper_bound(Below, Below + 7, R) - Below);
    Line({"You successfully make ", Article(Item), "!  (", std::to_string(Quality), ")"});
  }
  if (Chance(20))
    Line({"Master Tanner says, \"", Pick(Customers), " wants ", Article(Item),
          " made for the guild.\""});
  if (Chance(5))
    Line("You must talk to your Order Trainer to raise your crafting skill.");
}

// Each call starts a new generator at the first session, so equal arguments give equal text. The
// spare 4096 bytes leave room for the last scene to run past Bytes; a longer overrun just makes
// the string grow.
std::string GenerateLog(size_t Bytes, int EnemyCount, uint32_t Seed) {
  std::string Out;
  Out.reserve(Bytes + 4096);
  TLogGenerator(EnemyCount, Seed).Generate(Out, Bytes);
  return Out;
}

} // namespace kelvo::bench
