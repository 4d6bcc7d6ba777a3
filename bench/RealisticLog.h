#pragma once
// A chat log shaped like a player's own over many evenings: about a
// thousand kinds of enemies and thousands of item names, many combat styles
// on every enemy, regular sales to merchants, other players' chat on every
// channel and plenty of lines the parser does not recognise, in the game's
// wording with CR LF line ends. The same parameters always give the same
// bytes, so it serves for repeatable speed runs where the benchmark log of
// TLogGenerator would flatter the parser.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

namespace kelvo::bench {

class TRealisticLogGenerator {
public:
  static constexpr uint32_t DefaultSeed = 20050115;
  static constexpr int DefaultItemCount = 4000;

  // EnemyCount kinds of enemies (at least 1) and ItemCount item names (at
  // least 1) are drawn from; a long log names nearly all of them.
  explicit TRealisticLogGenerator(int EnemyCount, uint32_t Seed = DefaultSeed,
                                  int ItemCount = DefaultItemCount);

  // Appends whole CR LF lines until Out has grown by at least Bytes; the
  // next call goes on with the same log.
  void Generate(std::string& Out, size_t Bytes);

  // Item Index of the pool: distinct for distinct Index, also without
  // regard to case; some capitalised (magic), some not.
  static std::string ItemName(int Index);
  // What a merchant pays for item Index, in copper; always the same.
  static int ItemValue(int Index);
  // A player's name: capitalised syllables, distinct for distinct Index.
  static std::string PlayerName(int Index);

private:
  uint32_t Next() { return FRng(); }
  int Between(int Lo, int Hi) {
    return Lo + static_cast<int>(Next() % static_cast<uint32_t>(Hi - Lo + 1));
  }
  bool Chance(int Percent) { return static_cast<int>(Next() % 100u) < Percent; }
  template <typename T, size_t N> const T& Pick(const T (&Pool)[N]) { return Pool[Next() % N]; }

  void Tick(int Seconds) { FClock += Seconds; }
  void Line(std::initializer_list<std::string_view> Parts);

  std::string Someone();               // another player
  std::string EnemySubject(int Index); // "The goblin" / "Korath"
  std::string EnemyObject(int Index);  // "the goblin" / "Korath"

  void Step();
  void StartSession();
  void EndSession();
  void Fight();
  void PlayerSwing(int Enemy);
  void EnemySwing(int Enemy);
  void GroupSwing(int Enemy);
  void AfterKill(int Enemy);
  void Rest();
  void Chat();
  void SystemLine();
  void ChangeZone();
  void Location();
  void Merchant();
  void Crafting();

  std::mt19937 FRng;
  int FEnemyCount;
  int FItemCount;
  std::string* FOut = nullptr;
  int64_t FClock; // seconds since 1970-01-01 00:00:00
  int64_t FSessionEnd = 0;
  bool FInSession = false;
  int FZone = 0;
  int FWeapon = 0;
  int FBag[64] = {}; // items picked up since the last merchant
  int FBagCount = 0;
};

// The first Bytes (rounded up to a whole line) of the log of a fresh generator.
std::string GenerateRealisticLog(size_t Bytes, int EnemyCount,
                                 uint32_t Seed = TRealisticLogGenerator::DefaultSeed);

} // namespace kelvo::bench
