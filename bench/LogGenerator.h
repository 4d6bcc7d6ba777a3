#pragma once
// A made-up but realistic chat log for benchmarks and load runs: sessions with
// header lines, mostly combat, some loot, points, crafting, zone changes and
// chatter. The same parameters always give the same bytes (a fixed-seed
// generator and no clock), so runs on different days compare.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::bench {

class TLogGenerator {
public:
  static constexpr uint32_t DefaultSeed = 20050101;

  // EnemyCount distinct enemy names (at least 1) are made up; fights take
  // them in a shuffled round, so a log long enough names every one of them.
  explicit TLogGenerator(int EnemyCount, uint32_t Seed = DefaultSeed);

  // Appends whole CR LF lines until Out has grown by at least Bytes; the
  // next call goes on with the same log.
  void Generate(std::string& Out, size_t Bytes);

  // The name of enemy Index as it follows "The " (lowercase creatures) or
  // stands alone (capitalised named creatures). Distinct for distinct Index,
  // also without regard to case.
  static std::string EnemyName(int Index);

private:
  struct TEnemy {
    std::string Name;
    bool Named; // a proper name: no article
  };

  uint32_t Next() { return FRng(); }
  int Between(int Lo, int Hi) {
    return Lo + static_cast<int>(Next() % static_cast<uint32_t>(Hi - Lo + 1));
  }
  bool Chance(int Percent) { return static_cast<int>(Next() % 100u) < Percent; }
  template <typename T, size_t N> const T& Pick(const T (&Pool)[N]) { return Pool[Next() % N]; }

  void Tick(int Seconds) { FClock += Seconds; }
  void Stamp();
  void Line(std::string_view Text);
  void Line(std::initializer_list<std::string_view> Parts);
  void Header(std::string_view Word);

  TEnemy EnemyFor(int Index) const;
  static std::string Subject(const TEnemy& E); // "The goblin" / "Korath"
  static std::string Object(const TEnemy& E);  // "the goblin" / "Korath"

  void Step();
  void StartSession();
  void EndSession();
  void Fight();
  void PlayerSwing(const TEnemy& E);
  void EnemySwing(const TEnemy& E);
  void AfterKill(const TEnemy& E);
  void Rest();
  void Chatter();
  void ChangeZone();
  void Location();
  void Merchant();
  void Crafting();

  std::mt19937 FRng;
  int FEnemyCount;
  std::vector<int> FOrder; // shuffled enemy indexes, fought in turn
  size_t FOrderPos = 0;
  int FRecent[8] = {};
  int FRecentCount = 0;
  std::string* FOut = nullptr;
  int64_t FClock; // seconds since 1970-01-01 00:00:00
  int64_t FSessionEnd = 0;
  bool FInSession = false;
  int FZone = 0;
  int FWeapon = 0;
};

// The first Bytes (rounded up to a whole line) of the log of a fresh generator.
std::string GenerateLog(size_t Bytes, int EnemyCount, uint32_t Seed = TLogGenerator::DefaultSeed);

} // namespace kelvo::bench
