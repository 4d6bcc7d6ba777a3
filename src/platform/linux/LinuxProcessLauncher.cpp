/*
 * Checks the folder, builds the argument and environment arrays, spawns the child and leaves a
 * detached thread waiting for it. An empty return string means the program was started; any other
 * text is the reason it was not. The child's exit status is dropped, so a caller learns nothing of
 * how the program ended.
 */
#include "platform/linux/LinuxProcessLauncher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kelvo {

std::string TLinuxProcessLauncher::Start(const std::string& Program,
                                         const std::vector<std::string>& Arguments,
                                         const std::string& WorkingFolder,
                                         const TEnvironment& Environment) {
  if (Program.empty())
    return "No program named";
  // posix_spawn would report a missing folder as if the program were missing.
  if (!WorkingFolder.empty()) {
    struct stat St;
    if (stat(WorkingFolder.c_str(), &St) != 0)
      return "Cannot use folder " + WorkingFolder + ": " + std::strerror(errno);
    if (!S_ISDIR(St.st_mode))
      return "Cannot use folder " + WorkingFolder + ": " + std::strerror(ENOTDIR);
  }
  // These pointers borrow from Program and Arguments, which outlive the spawn call; the const_cast
  // only meets the char* signature, as posix_spawnp does not write through it.
  std::vector<char*> Argv;
  Argv.push_back(const_cast<char*>(Program.c_str()));
  for (const std::string& A : Arguments)
    Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);

  // This program's environment less the names given, then the given ones.
  std::vector<std::string> EnvText;
  for (char** E = environ; *E; ++E) {
    const std::string_view Entry(*E);
    const std::string_view Name = Entry.substr(0, Entry.find('='));
    const bool Replaced = std::any_of(Environment.begin(), Environment.end(),
                                      [&](const auto& V) { return V.first == Name; });
    if (!Replaced)
      EnvText.emplace_back(Entry);
  }
  for (size_t I = 0; I < Environment.size(); ++I) {
    // Not a structured binding: clang 14 cannot capture one in a lambda.
    const auto& Name = Environment[I].first;
    const auto& Value = Environment[I].second;
    // The last duplicate wins: for A=1, B=2, A=3 the first A is skipped and the child gets B=2 and
    // A=3.
    const bool GivenLater =
        std::any_of(Environment.begin() + static_cast<std::ptrdiff_t>(I) + 1, Environment.end(),
                    [&](const auto& V) { return V.first == Name; });
    if (Name.empty() || Name.find('=') != std::string::npos)
      return "Cannot start " + Program + ": invalid environment variable name \"" + Name + "\"";
    if (!GivenLater)
      EnvText.push_back(Name + "=" + Value);
  }
  // Pointers are taken only once EnvText is complete, because a growing vector moves its strings
  // and would leave earlier pointers dangling.
  std::vector<char*> Envp;
  for (std::string& E : EnvText)
    Envp.push_back(E.data());
  Envp.push_back(nullptr);

  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  if (!WorkingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&Actions, WorkingFolder.c_str());
  pid_t Pid = 0;
  const int Error =
      posix_spawnp(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), Envp.data());
  posix_spawn_file_actions_destroy(&Actions);
  if (Error != 0)
    return "Cannot start " + Program + ": " + std::strerror(Error);
  // Pid is captured by value, since Start returns while the thread still waits.
  std::thread([Pid] {
    int Status = 0;
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return "";
}

} // namespace kelvo
