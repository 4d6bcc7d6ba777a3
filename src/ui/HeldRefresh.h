#pragma once
// One kind of page refresh whose figures are copied when it is asked for and
// put on the widgets at once, or, while refreshes are held (a parse runs),
// at the next Flush. A held refresh costs one copy of raw values per line
// and formats nothing; the page then shows exactly what refreshing every
// time would have left on it.
#include <functional>
#include <utility>

namespace kelvo {

// Tells whether refreshes are held now: while either of two flags of the
// engine is set. It is asked several times for every line a parse reads, so
// it reads the flags themselves. Empty: never.
class THoldRefreshes final {
public:
  THoldRefreshes() = default;
  // Both flags must outlive every use.
  THoldRefreshes(const bool& Either, const bool& Or) : FEither(&Either), FOr(&Or) {}
  bool operator()() const { return FEither && (*FEither || *FOr); }

private:
  const bool* FEither = nullptr;
  const bool* FOr = nullptr;
};

template <class TFigures> class THeldRefresh final {
public:
  using TApply = std::function<void(const TFigures&)>;

  // Held must outlive the refresh.
  THeldRefresh(const THoldRefreshes& Held, TApply Apply) : FHeld(Held), FApply(std::move(Apply)) {}

  // Fill(TFigures&) writes the figures to show into the kept copy.
  template <class TFill> void Refresh(TFill&& Fill) {
    Fill(FFigures);
    FPending = true;
    if (!FHeld())
      Flush();
  }
  // Shows a held refresh, once.
  void Flush() {
    if (!FPending)
      return;
    FPending = false;
    FApply(FFigures);
  }
  // The figures of the last refresh asked for.
  const TFigures& Figures() const { return FFigures; }

private:
  const THoldRefreshes& FHeld;
  TApply FApply;
  TFigures FFigures{};
  bool FPending = false;
};

} // namespace kelvo
