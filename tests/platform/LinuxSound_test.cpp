#include "platform/fake/FakeClock.h"
#include "platform/linux/LinuxSound.h"
#include "platform/linux/Tone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace kelvo {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

std::vector<int16_t> Samples(const TTone& Tone) {
  std::vector<int16_t> Out(Tone.Size());
  Tone.Fill(0, Out);
  return Out;
}

// Changes of sign, stepping over samples that are exactly zero.
int SignChanges(const std::vector<int16_t>& S) {
  int Changes = 0, Last = 0;
  for (const int16_t V : S) {
    const int Sign = (V > 0) - (V < 0);
    if (Sign != 0 && Last != 0 && Sign != Last)
      ++Changes;
    if (Sign != 0)
      Last = Sign;
  }
  return Changes;
}

TEST(Tone, LastsItsDurationAtTheSampleRate) {
  const struct {
    uint32_t Milliseconds;
    uint64_t Samples;
  } Cases[] = {{250, 12000}, {1000, 48000}, {1, 48}, {0, 0}, {4294967295u, 206158430160u}};
  for (const auto& C : Cases)
    EXPECT_EQ(TTone(1000, C.Milliseconds).Size(), C.Samples) << C.Milliseconds << " ms";
}

TEST(Tone, SoundsItsFrequencyWithinFullScale) {
  for (const uint32_t Frequency : {1000u, 500u, 37u, 15000u}) {
    const auto S = Samples(TTone(Frequency, 250));
    // Two sign changes a period: a quarter second of F hertz has F / 2.
    EXPECT_NEAR(SignChanges(S), Frequency / 2.0, 2) << Frequency << " Hz";
    const auto [Min, Max] = std::minmax_element(S.begin(), S.end());
    EXPECT_LE(*Max, TTone::Amplitude) << Frequency << " Hz";
    EXPECT_GE(*Min, -TTone::Amplitude) << Frequency << " Hz";
    EXPECT_GT(*Max, TTone::Amplitude * 9 / 10) << Frequency << " Hz"; // not faint
  }
}

TEST(Tone, FadesInAndOutWithoutAClick) {
  const auto S = Samples(TTone(1000, 250));
  const size_t Fade = TTone::FadeMs * TTone::SampleRate / 1000;
  EXPECT_EQ(S.front(), 0);
  EXPECT_EQ(S.back(), 0);
  // Inside the fades no sample rises above the straight line from zero.
  for (size_t I = 0; I < Fade; ++I) {
    const double Bound = TTone::Amplitude * double(I) / Fade + 1;
    ASSERT_LE(std::abs(S[I]), Bound) << "sample " << I;
    ASSERT_LE(std::abs(S[S.size() - 1 - I]), Bound) << "sample " << I << " from the end";
  }
  // A tone shorter than two fades still starts and ends at zero.
  const auto Short = Samples(TTone(1000, 3));
  ASSERT_EQ(Short.size(), 144u);
  EXPECT_EQ(Short.front(), 0);
  EXPECT_EQ(Short.back(), 0);
  EXPECT_GT(*std::max_element(Short.begin(), Short.end()), TTone::Amplitude / 2);
}

TEST(Tone, PiecesJoinIntoTheWholeTone) {
  const TTone Tone(440, 250);
  const auto Whole = Samples(Tone);
  std::vector<int16_t> Pieces(Tone.Size());
  for (size_t From = 0; From < Pieces.size(); From += 997) {
    const size_t Count = std::min<size_t>(997, Pieces.size() - From);
    Tone.Fill(From, std::span<int16_t>(Pieces).subspan(From, Count));
  }
  EXPECT_EQ(Pieces, Whole);
  // An hour into a tone the wave is where it was after a second.
  const TTone Long(440, 3600000);
  std::vector<int16_t> Early(2000), Late(2000);
  Long.Fill(TTone::SampleRate, Early);
  Long.Fill(uint64_t(1800) * TTone::SampleRate, Late);
  EXPECT_EQ(Late, Early);
}

TEST(Tone, FrequencyTheRateCannotCarryIsSilence) {
  for (const uint32_t Frequency : {0u, TTone::SampleRate / 2, 32767u}) {
    const auto S = Samples(TTone(Frequency, 250));
    EXPECT_EQ(S.size(), 12000u);
    EXPECT_EQ(std::count(S.begin(), S.end(), 0), 12000) << Frequency << " Hz";
  }
}

TEST(LinuxSound, WindowsSystemSoundNamesBecomeTheThemesNames) {
  const struct {
    const char* Name;
    const char* EventId;
  } Cases[] = {
      {"SystemExclamation", "dialog-warning"},
      {"systemhand", "dialog-error"},
      {"SYSTEMASTERISK", "dialog-information"},
      {".Default", "bell"},
      {"SystemDefault", "bell"},
      {"complete", "complete"},
      {"/home/me/ding.wav", "/home/me/ding.wav"},
      {"SystemExclamation2", "SystemExclamation2"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(TLinuxSound::ThemeEventId(C.Name), C.EventId) << C.Name;
}

// Every test here points the backend at a sound server that does not exist,
// and keeps libcanberra to that server, so nothing is ever heard.
class LinuxSoundWithoutServer : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("PULSE_SERVER", "unix:/nonexistent/kelvo-test-no-sound-server", 1);
    ::setenv("CANBERRA_DRIVER", "pulse", 1);
    Sound.OnWarning = [this](const std::string& Line) { Lines.push_back(Line); };
  }

  TFakeClock Clock;
  TLinuxSound Sound{Clock};
  std::vector<std::string> Lines;
};

TEST_F(LinuxSoundWithoutServer, TonesTakeTheirTimeAndOneLineSaysWhy) {
  EXPECT_TRUE(Lines.empty()); // nothing is tried before the first sound
  for (const uint32_t Frequency : {1000u, 500u, 1000u, 500u})
    EXPECT_NO_THROW(Sound.Beep(Frequency, 250));
  EXPECT_EQ(Clock.Tick, 1000u);
  EXPECT_NO_THROW(Sound.PlaySound("bell"));
  EXPECT_NO_THROW(Sound.PlaySound("/nonexistent/ding.wav"));
  ASSERT_THAT(Lines, ElementsAre(StartsWith("No sound: cannot reach the sound server: ")));
  EXPECT_GT(Lines[0].size(), std::string("No sound: cannot reach the sound server: ").size());

  // Tried again later, still missing: nothing more to say.
  Clock.Sleep(TLinuxSound::RetryMs);
  Sound.Beep(1000, 250);
  Sound.PlaySound("bell");
  EXPECT_EQ(Lines.size(), 1u);
  EXPECT_EQ(Clock.Tick, 1000u + TLinuxSound::RetryMs + 250u);
}

TEST_F(LinuxSoundWithoutServer, ANamedSoundFirstSaysWhyOnce) {
  EXPECT_NO_THROW(Sound.PlaySound("complete"));
  EXPECT_NO_THROW(Sound.Beep(1000, 250));
  EXPECT_NO_THROW(Sound.PlaySound("complete"));
  EXPECT_THAT(Lines, ElementsAre(StartsWith("No sound: cannot open the desktop's sounds: ")));
}

TEST_F(LinuxSoundWithoutServer, EveryDurationIsSleptOnTheClock) {
  // Longer tones than the backend writes ahead in one piece, and none.
  uint32_t Total = 0;
  for (const uint32_t Milliseconds : {0u, 1u, 250u, 399u, 1234u, 60000u}) {
    Sound.Beep(440, Milliseconds);
    Total += Milliseconds;
    EXPECT_EQ(Clock.Tick, Total) << Milliseconds << " ms";
  }
  EXPECT_EQ(Lines.size(), 1u);
  // Without anyone to tell, nothing fails either.
  TLinuxSound Quiet(Clock);
  EXPECT_NO_THROW(Quiet.Beep(1000, 250));
  EXPECT_NO_THROW(Quiet.PlaySound("bell"));
  EXPECT_EQ(Clock.Tick, Total + 250);
}

} // namespace
} // namespace kelvo
