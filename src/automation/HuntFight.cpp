// The hunt assist's fight cycle: searching, pulling, starting and ending a
// fight, resting, buffs, loot and death.
#include "automation/HuntAssist.h"

#include "common/DateTime.h"
#include "common/Text.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kelvo {

namespace {
// Indexed by AttackState, so the order must follow the state numbers 0 to 7.
const char* const StateNames[] = {
    "idle",      "hunting",   "standing up", "pulling", "waiting for the fight",
    "attacking", "in combat", "resting"};
} // namespace

std::string AttackStateName(uint8_t State) {
  if (State < std::size(StateNames))
    return StateNames[State];
  return "state " + std::to_string(State);
}

THuntAssist::THuntAssist(const TPlatform& Platform, TKeySender& Keys, TMainView& View,
                         const TStyleControlInfo& Profile, TDAOCChatParser& Parser,
                         const bool& ParsingEntireFile)
    : FClock(Platform.Clock), FRandom(Platform.Random), FKeys(Keys), FView(View), FProfile(Profile),
      FParser(Parser), FParsingEntireFile(ParsingEntireFile) {
  // Before anything may draw a number: each run rolls differently.
  const auto NowMs = static_cast<uint64_t>(std::llround(Platform.Clock.Now() * MSecsPerDay));
  // Now() counts in days, hence the scaling to milliseconds; the tick count is mixed in as a
  // second source.
  Platform.Random.Seed(NowMs ^ Platform.Clock.GetTickCount());
  ResetHuntState();
}

void THuntAssist::Pause(uint32_t Ms) {
  // A whole-file parse of an old log must not wait for a game that is not
  // being played.
  if (!FParsingEntireFile)
    FClock.Sleep(Ms);
}

// Also runs when a pull target is out of view. LastBuffTick and RestUntilTick are kept, so losing
// a target does not make the buffs due again.
void THuntAssist::ResetHuntState() {
  std::fill(std::begin(StyleTimingSamples), std::end(StyleTimingSamples), StyleTimingFudge);
  AttackState = 0;
  NextStyle = 0;
  LastDefense = 0;
  TargetRollRange = 10;
  DirectDamageReadyTick = 0;
  CombatDamage = 0;
}

void THuntAssist::SetAttackState(uint8_t State) {
  Trace("Setting attack state to: " + std::to_string(State));
  AttackState = State;
}

void THuntAssist::SetNextStyle(uint8_t Slot) {
  Trace("Setting next attack style from " + std::to_string(NextStyle) + " to " +
        std::to_string(Slot));
  NextStyle = Slot;
}

bool THuntAssist::HuntActive() const {
  return !FParsingEntireFile && !FProfile.Hunt.empty();
}

bool THuntAssist::IsNoPull() const {
  return SameText(FProfile.Hunt, "nopull");
}

bool THuntAssist::IsEBPAssist() const {
  return SameText(FProfile.Hunt, "EBPassist");
}

// Name is searched for inside the Hunt text, with regard to case: Hunt "large bear, wolf" accepts
// "bear" but not "Bear". An empty Name matches too.
bool THuntAssist::TargetMatches(const std::string& Name) const {
  return FProfile.Hunt == "*" || FProfile.Hunt.find(Name) != std::string::npos;
}

// ---- Actions ----

void THuntAssist::FaceTarget() {
  FKeys.DoSendKeys("/face[cr]");
  Pause(350);
}

void THuntAssist::CastDirectDamage() {
  if (FProfile.DirectDamage.empty() || FProfile.DirectDamageTimeout <= 0)
    return;
  if (Now() < DirectDamageReadyTick)
    return;
  FKeys.DoSendKeys(FProfile.DirectDamage);
  // The timeout is in seconds: 8 blocks further casts for 8000 ms. Callers may therefore call this
  // on every tick.
  DirectDamageReadyTick = Now() + static_cast<uint32_t>(FProfile.DirectDamageTimeout) * 1000u;
}

void THuntAssist::CastBuffs() {
  // Signed on purpose: a buff older than about 24 days counts as recent.
  const auto Since = static_cast<int32_t>(Now() - static_cast<uint32_t>(LastBuffTick));
  // Widened to 64 bits so that a large timeout in seconds cannot overflow when turned into
  // milliseconds.
  if (Since <= int64_t{FProfile.BuffTimeout} * 1000 || FProfile.Buff.empty())
    return;
  FKeys.ChangeQuickbarPage(FProfile.QuickbarPageBuff, true);
  FKeys.DoSendKeys(FProfile.Buff);
  LastBuffTick = static_cast<int32_t>(Now());
}

void THuntAssist::SelectRandomTarget() {
  const int32_t Max = FProfile.MaxRandomMobSelect;
  // A maximum below 2 gives one key press without drawing a number; otherwise the added 1 makes
  // sure a draw of 0 still presses once.
  const int32_t N = Max < 2 ? 1 : 1 + FRandom.Next(Max);
  for (int32_t I = 0; I < N; ++I) {
    FKeys.DoSendKeys("[f8]");
    Pause(250);
  }
}

void THuntAssist::StartAttack() {
  // Both attack handlers call this for blow after blow; a fight already begun must not restart its
  // clock or retype its keys.
  if (AttackState == 5 || AttackState == 6)
    return;
  AttackStartTick = Now();
  // In state 4 PullTarget has already faced the target, changed the page and tried direct damage.
  if (AttackState != 4) {
    // A resting character sits, and "c" makes it stand before it fights.
    if (AttackState == 7) {
      FKeys.DoSendKeys("/face[cr]");
      Pause(100);
      FKeys.DoSendKeys("c");
      Pause(250);
    }
    if (!IsNoPull()) {
      FaceTarget();
      FKeys.ChangeQuickbarPage(FProfile.QuickbarPageCombat, false);
    }
    CastDirectDamage();
    Pause(250);
  }
  // A pending style is typed by the next-style step instead.
  if (FProfile.StyleKeys(NextStyle).empty())
    FKeys.DoSendKeys(FProfile.EnterCombat);
  SetAttackState(5);
  // Zero means no baseline yet. One taken at the pull is kept, so damage suffered before this
  // point still counts.
  if (CombatStartDamage == 0 && FParser.Enemies.Current)
    CombatStartDamage = FParser.Enemies.Current->TotalDamage();
}

void THuntAssist::AdjustRestTime(bool FromFightEnd) {
  // With a positive minimum, a lighter fight leaves RestUntilTick alone once the pull timeout has
  // passed.
  const int32_t M = FProfile.MinDamageForRest;
  if (M > 0 && CombatDamage < M && Now() > PullTimeoutTick)
    return;
  // Heals during the rest recompute it from the fight's end, not from the moment of the heal, so
  // healing shortens the wait instead of restarting it.
  const uint32_t Base = FromFightEnd ? CombatEndTick : Now();
  // With M 50 and 120 damage the rest lasts 10000 + 200 * 120 = 34000 ms from Base. Damage equal
  // to a positive M adds no rest of its own.
  if (M == 0 || M < CombatDamage) {
    if (FParser.Enemies.Current && CombatDamage > 0)
      RestUntilTick = Base + 10000u + 200u * static_cast<uint32_t>(CombatDamage);
    else
      RestUntilTick = Base + 10000u;
  }
  // Rest lasts at least until the pull timeout, even after a light fight.
  if (PullTimeoutTick > RestUntilTick)
    RestUntilTick = PullTimeoutTick;
  FView.Log("Rest time adjusted to " + std::to_string(static_cast<int32_t>(RestUntilTick - Base)) +
            " ticks");
}

void THuntAssist::PickUpLoot() {
  FKeys.DoSendKeys("[f7]");
  Pause(200);
  FKeys.DoSendKeys("g");
  Pause(750);
}

// ---- The check timer's step ----

void THuntAssist::TimerStep() {
  switch (AttackState) {
  case 1:
    // Each selection makes the next less likely: after a fight the range goes 2, 12, 22 and so on
    // to 102, after a reset 10, 20 up to 100, and then stays.
    if (FRandom.Next(TargetRollRange) == 0) {
      CastBuffs();
      SelectRandomTarget();
      FKeys.DoSendKeys("n");
      if (TargetRollRange < 100)
        TargetRollRange += 10;
    }
    break;
  case 2:
    if (FRandom.Next(2) == 0) {
      FKeys.DoSendKeys("c");
      SetAttackState(1);
    }
    break;
  case 5:
  case 6:
    CastDirectDamage();
    CheckPrepareStyle();
    break;
  case 7:
    // Goes through state 2 rather than straight to hunting, because the character still has to
    // stand up.
    if (Now() > RestUntilTick)
      SetAttackState(2);
    break;
  default:
    break;
  }
}

// ---- Handler steps ----

void THuntAssist::PullTarget(const std::string& Name) {
  const uint8_t S = AttackState;
  // State 0 is accepted, so a matching target starts the hunt from idle; state 4 lets a new target
  // replace one still awaited. Fighting and resting are not interrupted.
  if (!HuntActive() || !(S == 0 || S == 1 || S == 2 || S == 4) || !TargetMatches(Name))
    return;
  SetAttackState(3);
  // Loot left from the last fight is given up, or a later pickup could type loot keys during this
  // one.
  PendingLoot.reset();
  FaceTarget();
  FKeys.ChangeQuickbarPage(FProfile.QuickbarPageCombat, true);
  FKeys.DoSendKeys(FProfile.Pull);
  PullTimeoutTick = Now() + static_cast<uint32_t>(FProfile.PullTimeout) * 1000u;
  CastDirectDamage();
  if (FParser.Enemies.Current)
    CombatStartDamage = FParser.Enemies.Current->TotalDamage();
  SetAttackState(4);
}

void THuntAssist::ParserTargetNotInView() {
  if (AttackState != 4)
    return;
  // The reset leaves state 0, so state 1 must be set after it for the search to go on.
  ResetHuntState();
  AttackState = 1;
}

void THuntAssist::IncomingAttack() {
  if (HuntActive() && (AttackState != 0 || IsNoPull()) && AttackState != 5 && AttackState != 6) {
    // Must come before StartAttack, which types the EnterCombat keys only when the pending slot
    // has no keys of its own.
    SetNextStyle(2);
    StartAttack();
  }
}

void THuntAssist::OutgoingAttackStart() {
  if (HuntActive() && (AttackState != 0 || IsNoPull()))
    StartAttack();
}

void THuntAssist::OutgoingAttackEnd() {
  // The swing came before the style typed for it: that style was not used.
  if (StyleInProgress())
    SetNextStyle(2);
}

void THuntAssist::ParserCombatTarget() {
  if (AttackState == 5)
    SetAttackState(6);
}

void THuntAssist::ParserHealed(int32_t Amount) {
  if (AttackState == 6) {
    // Raising the baseline takes healed damage out of the result: start 500, heal 40, end 620
    // counts as 80.
    CombatStartDamage += Amount;
  } else if (AttackState == 7) {
    CombatDamage = Amount > CombatDamage ? 0 : CombatDamage - Amount;
    AdjustRestTime(true);
  }
}

void THuntAssist::ParserExperience() {
  // Experience gained outside a fight must not start a rest or type keys.
  if (FParsingEntireFile || AttackState < 4 || AttackState > 6)
    return;
  Pause(500);
  CombatEndTick = Now();
  // Unsigned subtraction survives the tick counter's wrap: from 4294967000 to 2704 is 3000 ms, so
  // 3 seconds.
  const uint32_t Secs = (CombatEndTick - AttackStartTick) / 1000u;
  // The enemy is gone when the combat page's reset cleared the list during
  // the fight: nothing is known of its damage then.
  const TAttackStats* Enemy = FParser.Enemies.Current;
  const int32_t D = Enemy ? Enemy->TotalDamage() : 0;
  if (Enemy && D > CombatStartDamage) {
    CombatDamage = D - CombatStartDamage;
    FView.Log("Combat over, took " + std::to_string(CombatDamage) + " damage in " +
              std::to_string(Secs) + " secs");
  } else {
    CombatDamage = 0;
    FView.Log("Combat over, less than 0 damage in " + std::to_string(Secs) + " secs");
  }
  AdjustRestTime(true);
  // Without pulling, idle is the waiting state: the attack handlers start a fight from 0 in this
  // mode.
  if (IsNoPull()) {
    SetAttackState(0);
  } else if (Now() < RestUntilTick) {
    // Sits down to rest. A RestUntilTick already past, as after a light fight, skips this and
    // resumes the search.
    FKeys.DoSendKeys("c");
    Pause(250);
    SetAttackState(7);
  } else {
    SetAttackState(1);
  }
  TargetRollRange = 2;
  // Back to "no baseline", so that StartAttack takes a new one for the next enemy.
  CombatStartDamage = 0;
  StylePreparedTick = 0;
  SetNextStyle(0);
  LastDefense = 0;
}

void THuntAssist::ParserStandUp() {
  if (AttackState != 7)
    return;
  CombatDamage = 0;
  // Standing up during the rest ends it early; skipping state 2 keeps the timer from pressing "c"
  // again, which would sit the character down.
  AttackState = 1;
}

void THuntAssist::ParserDeath() {
  if (AttackState == 0)
    return;
  FView.Log("You're dead.  You happy now?  AttackState=" + std::to_string(AttackState) +
            "  NextStyle=" + std::to_string(NextStyle));
  SetAttackState(0);
  SetNextStyle(0);
  if (!IsNoPull()) {
    FKeys.DoSendKeys("/release[cr]");
    // Leaves time for the release before quitting.
    Pause(15000);
    FKeys.DoSendKeys("/quit[cr]");
  }
}

void THuntAssist::ParserDrop() {
  const TDropItem* Item = FParser.Drops.Last;
  // Drops are picked up only while searching or resting, never in the middle of a fight.
  if ((AttackState != 1 && AttackState != 7) || !Item)
    return;
  if (!Item->IsMagic && Item->Value < 0)
    return;
  if (!PendingLoot)
    PendingLoot.emplace();
  // Equal names are kept as separate entries, since each pickup removes just one.
  PendingLoot->push_back(Item->Name);
  PickUpLoot();
}

void THuntAssist::ParserPickUp() {
  const TDropItem* Item = FParser.Drops.Last;
  if (!PendingLoot || !Item)
    return;
  if (!HuntActive() || AttackState == 0) {
    PendingLoot.reset();
    return;
  }
  auto& Names = *PendingLoot;
  const auto Found = std::find(Names.begin(), Names.end(), Item->Name);
  // Something else was picked up, so the awaited items are still there: try again.
  if (Found == Names.end()) {
    PickUpLoot();
    return;
  }
  // The names left are the items still on the ground, which the retry above
  // relies on; an emptied list is done with.
  Names.erase(Found);
  if (Names.empty())
    PendingLoot.reset();
}

} // namespace kelvo
