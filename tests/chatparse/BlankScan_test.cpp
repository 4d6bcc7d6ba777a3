#include "chatparse/BlankScan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace kelvo;

// Against a byte-by-byte scan, on random mixes of blanks, the sought
// letters and others, for every length up to past two steps and every start:
// the places found, their order, and the stop when Visit says so.
TEST(BlankScan, FindsWhatAPlainLoopFinds) {
  std::mt19937 Rng(7);
  const char Alphabet[] = {' ', ' ', 'g', 'm', 'x', 'G'};
  int Checked = 0;
  for (size_t N = 0; N <= 40; ++N) {
    for (int Round = 0; Round < 20; ++Round) {
      std::string S(N, ' ');
      for (char& C : S)
        C = Alphabet[Rng() % sizeof Alphabet];
      for (size_t From = 0; From <= N; ++From) {
        std::vector<size_t> Want;
        for (size_t J = From; J + 1 < N; ++J)
          if (S[J] == ' ' && (S[J + 1] == 'g' || S[J + 1] == 'm'))
            Want.push_back(J);
        std::vector<size_t> Got;
        const bool Stopped = ScanBlanksBefore(
            S.data(), From, N,
            [&](size_t J) {
              Got.push_back(J);
              return false;
            },
            'g', 'm');
        ASSERT_FALSE(Stopped);
        ASSERT_EQ(Got, Want) << '"' << S << "\" from " << From;
        if (Want.size() >= 2) {
          // Stopping at the second place visits nothing after it.
          std::vector<size_t> Until;
          const bool Stop = ScanBlanksBefore(
              S.data(), From, N,
              [&](size_t J) {
                Until.push_back(J);
                return Until.size() == 2;
              },
              'g', 'm');
          ASSERT_TRUE(Stop);
          ASSERT_EQ(Until, std::vector<size_t>(Want.begin(), Want.begin() + 2));
        }
        ++Checked;
      }
    }
  }
  EXPECT_GT(Checked, 10000);
}
