// Combat lines: incoming outcomes and hits, the player's attacks per style,
// and the rhythm of both sides' attacks measured on the log clock.
#include "chatparse/BlankScan.h"
#include "chatparse/ChatParse.h"
#include "chatparse/TextHelpers.h"
#include "common/Text.h"
#include "common/WrapInt.h"

#include <array>
#include <cmath>

namespace kelvo {

namespace {

// The log clock has whole seconds; comparing in rounded milliseconds keeps
// "10 seconds apart" from landing on either side of the limit by float noise.
// Rounds half away from zero.
inline long long RoundHalfAway(double X) {
  return static_cast<long long>(X < 0 ? X - 0.5 : X + 0.5);
}
inline long long MillisBetween(TDateTime Now, TDateTime Then) {
  return RoundHalfAway((Now - Then) * MSecsPerDay);
}
inline int32_t RoundToSeconds(long long Ms) {
  return static_cast<int32_t>(RoundHalfAway(static_cast<double>(Ms) / 1000.0));
}

// Digits starting exactly at 1-based Pos, no skipping; 0 when none.
int32_t DigitsAt(std::string_view L, int Pos) {
  uint32_t V = 0;
  for (int I = Pos; I >= 1 && I <= static_cast<int>(L.size()) && L[I - 1] >= '0' && L[I - 1] <= '9';
       ++I)
    V = V * 10u + static_cast<uint32_t>(L[I - 1] - '0');
  return static_cast<int32_t>(V);
}

// 1-based places of the first A and the first B in L at or after 0-based
// From (0 for one that is absent), in one pass. Both texts begin with a
// blank and differ in their second byte, so only blanks followed by either
// second byte are looked at.
void FirstOfBoth(std::string_view L, size_t From, std::string_view A, std::string_view B, int& PA,
                 int& PB) {
  PA = 0;
  PB = 0;
  const char* D = L.data();
  const size_t N = L.size();
  const char A1 = A[1], B1 = B[1];
  // Looks at the blank at J; true once both are found.
  const auto Candidate = [&](size_t J) {
    if (D[J + 1] == A1) {
      if (!PA && J + A.size() <= N && SameBytes(D + J, A.data(), A.size()))
        PA = static_cast<int>(J) + 1;
    } else if (D[J + 1] == B1) {
      if (!PB && J + B.size() <= N && SameBytes(D + J, B.data(), B.size()))
        PB = static_cast<int>(J) + 1;
    }
    return PA && PB;
  };
  ScanBlanksBefore(D, From, N, Candidate, A1, B1);
}

} // namespace

void TDAOCChatParser::IncomingOutcome(std::string_view L, int SuffixLen,
                                      int32_t TAttackStats::*Counter, const TChatEvent& Event) {
  const int Len = static_cast<int>(L.size());
  TAttackStats* E = Enemies.SelectEnemy(StripThe(CutView(L, 12, Len - SuffixLen)));
  E->*Counter = WrapAdd(E->*Counter, 1);
  Raise(Event);
  IncomingInterval();
  Raise(OnIncomingStats);
}

void TDAOCChatParser::IncomingHit(std::string_view L, int P) {
  TAttackStats* E = Enemies.SelectEnemy(StripThe(CutView(L, 12, P - 12)));
  const auto At = [&](int Pos) { return Pos <= static_cast<int>(L.size()) ? L[Pos - 1] : '\0'; };
  // The location by the letter after "hits your " ("ha" hand, other "h"
  // head), looked up rather than branched on: which part a hit lands on is
  // as good as random. Each location's damage starts after its name.
  struct TPart {
    TBodyHits TAttackStats::*Hits;
    int DamageAt;
  };
  static constexpr TPart Parts[] = {{nullptr, 0},
                                    {&TAttackStats::HitsArm, 19},
                                    {&TAttackStats::HitsFoot, 20},
                                    {&TAttackStats::HitsHead, 20},
                                    {&TAttackStats::HitsHand, 20},
                                    {&TAttackStats::HitsLeg, 19},
                                    {&TAttackStats::HitsTorso, 21}};
  static constexpr auto PartOf = [] {
    std::array<uint8_t, 256> T{};
    T['a'] = 1;
    T['f'] = 2;
    T['h'] = 3;
    T['l'] = 5;
    T['t'] = 6;
    return T;
  }();
  const char C = At(P + 11);
  const int Part = PartOf[static_cast<unsigned char>(C)] + ((C == 'h') & (At(P + 12) == 'a'));
  if (Part != 0) {
    TBodyHits& Hits = E->*Parts[Part].Hits;
    Hits.Count = WrapAdd(Hits.Count, 1);
    Hits.Damage = WrapAdd(Hits.Damage, DigitsAt(L, P + Parts[Part].DamageAt));
  }
  Raise(OnEnemyHit);
  IncomingInterval();
  Raise(OnIncomingStats);
}

void TDAOCChatParser::IncomingInterval() {
  // Handlers may clear the enemy list; then there is nobody to time.
  TAttackStats* E = Enemies.Current;
  if (E) {
    const TDateTime Now = LogDateTime();
    E->LastInAttackTick = FClock.GetTickCount();
    const long long Ms = MillisBetween(Now, E->LastInAttackTime);
    const int32_t S = E->LastInAttackTime != 0 && Ms > 0 && Ms < 10000 ? RoundToSeconds(Ms) : 0;
    E->LastInAttackTime = Now;
    if (S != 0)
      E->AddInInterval(S);
  }
  Raise(OnIncomingAttack);
}

void TDAOCChatParser::OutgoingInterval() {
  const TDateTime Now = LogDateTime();
  LastOutAttackTick = FClock.GetTickCount();
  // No lower bound: a clock that went backwards gives a negative interval.
  const long long Ms = MillisBetween(Now, LastOutAttackTime);
  const int32_t S = LastOutAttackTime != 0 && Ms < 10000 ? RoundToSeconds(Ms) : 0;
  LastOutAttackTime = Now;
  if (S != 0)
    Enemies.AddOutInterval(S);
  Raise(OnOutgoingAttack);
}

void TDAOCChatParser::OutgoingMelee(std::string_view L) {
  // Neither text can begin inside the stamp and "You attack " (bytes 1-22):
  // both would have to hold its "Y" or to line up with " attack".
  int P, Q;
  FirstOfBoth(L, 21, " with your ", " and hit for ", P, Q);
  if (P > 0)
    Enemies.SelectEnemy(StripThe(CutView(L, 23, P - 23)));
  if (Q > 0 && Enemies.Current) {
    int Pos = Q + 13;
    Enemies.Current->Styles.RecordDamage(ReadNumber(L, Pos), 3);
  }
  OutgoingInterval();
}

void TDAOCChatParser::OutgoingMiss() {
  if (Enemies.Current)
    Enemies.Current->Styles.RecordDamage(0, 3);
  Raise(OnStyleFailed);
  if (Enemies.Current)
    Enemies.Current->Styles.EndStyle();
  OutgoingInterval();
}

void TDAOCChatParser::StyleFailed() {
  Raise(OnStyleFailed);
  if (Enemies.Current)
    Enemies.Current->Styles.EndStyle();
}

void TDAOCChatParser::StylePrepared(std::string_view L) {
  if (!Enemies.Current)
    return;
  Enemies.Current->Styles.SelectStyle(CutView(L, 37, static_cast<int>(L.size()) - 37));
  Raise(OnStylePrepared);
}

void TDAOCChatParser::StylePerformed(std::string_view L) {
  if (!Enemies.Current)
    return;
  // The first " perfectly." counts, else the first " perfectly!": one
  // search for the common part, then the byte after it.
  static constexpr std::string_view Perfectly = " perfectly";
  int Dot = 0, Bang = 0;
  for (size_t From = 0; From < L.size();) {
    const int At = TextPos(Perfectly, L.substr(From));
    if (At == 0)
      break;
    const size_t Start = From + static_cast<size_t>(At) - 1, After = Start + Perfectly.size();
    if (After < L.size()) {
      if (L[After] == '.') {
        Dot = static_cast<int>(Start) + 1;
        break;
      }
      if (L[After] == '!' && !Bang)
        Bang = static_cast<int>(Start) + 1;
    }
    From = Start + 1;
  }
  const int P = Dot ? Dot : Bang;
  if (P == 0)
    return;
  Enemies.Current->Styles.SelectStyle(CutView(L, 29, P - 29));
  Raise(OnStylePerformed);
}

void TDAOCChatParser::OutgoingRanged(std::string_view L) {
  int Pos = 22;
  std::string Name;
  for (;;) {
    const std::string_view Word = NextWord(L, Pos);
    // A line that never names "with" is not a shot we can read: it records
    // nothing rather than inventing an enemy from the whole line.
    if (Word.empty())
      return;
    if (SameText(Word, "with"))
      break;
    if (!Name.empty())
      Name += ' ';
    if (!SameText(Word, "the"))
      Name += Word;
  }
  TAttackStats* E = Enemies.SelectEnemy(Name);
  Pos += 6; // " your "
  NextWord(L, Pos);
  Pos += 13; // " and hit for "
  E->Styles.RecordDamage(ReadNumber(L, Pos), 1);
}

void TDAOCChatParser::ExtraDamage(std::string_view L) {
  const int P = TextPos(" for ", L);
  if (P > 0) {
    TAttackStats* E = Enemies.SelectEnemy(StripThe(CutView(L, 20, P - 20)));
    int Pos = P + 5;
    const int32_t N = ReadNumber(L, Pos);
    if (TOutgoingDamage* S = E->Styles.Previous) {
      const int32_t Hit = WrapAdd(S->LastDamage, N);
      S->TotalDamage = WrapAdd(S->TotalDamage, N);
      if (Hit > S->MaxDamage)
        S->MaxDamage = Hit;
      if (S->NewMin) {
        S->MinDamage = Hit;
        if (S->PrevMin != 0 && S->PrevMin < S->MinDamage)
          S->MinDamage = S->PrevMin;
      }
    }
  }
  Raise(OnExtraDamage);
}

void TDAOCChatParser::TooFatigued() {
  if (Enemies.Current)
    Enemies.Current->Styles.EndStyle();
  Raise(OnTooFatigued);
}

void TDAOCChatParser::Wield() {
  Enemies.OutIntervalCount = 0;
  Enemies.OutIntervalAvg = 0;
  Raise(OnWield);
}

void TDAOCChatParser::EnemyDies(std::string_view L) {
  Enemies.SelectEnemy(StripThe(CutView(L, 12, static_cast<int>(L.size()) - 17)));
  Raise(OnEnemyDies);
}

void TDAOCChatParser::CombatTarget(std::string_view L) {
  Enemies.SelectEnemy(StripThe(CutView(L, 46, static_cast<int>(L.size()) - 46)));
  Raise(OnCombatTarget);
}

void TDAOCChatParser::Healed(std::string_view L) {
  int Pos = 30;
  NextWord(L, Pos);
  NextWord(L, Pos);
  const int32_t Amount = ReadNumber(L, Pos);
  if (OnHealed)
    OnHealed(*this, Amount);
}

} // namespace kelvo
