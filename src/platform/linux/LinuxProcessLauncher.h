#pragma once
#include "platform/ProcessLauncher.h"

namespace kelvo {

// Starts programs with posix_spawn: Program is looked up in PATH when it
// names no folder, the environment is this program's with Environment on top, and a started program
// is waited for in the background so that it leaves no zombie behind.
class TLinuxProcessLauncher final : public TProcessLauncher {
public:
  std::string Start(const std::string& Program, const std::vector<std::string>& Arguments,
                    const std::string& WorkingFolder,
                    const TEnvironment& Environment = {}) override;
};

} // namespace kelvo
