#pragma once
// Starting other programs (the game, after a lost connection). The program
// and its arguments go to the system as they are: no shell reads them.
#include <string>
#include <utility>
#include <vector>

namespace kelvo {

// Variables set for a started program on top of this program's environment
// (name, value); a name given twice takes the last value.
using TEnvironment = std::vector<std::pair<std::string, std::string>>;

class TProcessLauncher {
public:
  virtual ~TProcessLauncher() = default;
  // Starts Program with Arguments (not counting the program itself) in the
  // folder WorkingFolder (the current one when empty) with Environment added,
  // without waiting for it. Returns "" when it started, else why not (the
  // system's reason).
  virtual std::string Start(const std::string& Program, const std::vector<std::string>& Arguments,
                            const std::string& WorkingFolder,
                            const TEnvironment& Environment = {}) = 0;
};

} // namespace kelvo
