#include "platform/linux/LinuxProcessLauncher.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kelvo {

std::string TLinuxProcessLauncher::Start(const std::string& Program,
                                         const std::vector<std::string>& Arguments,
                                         const std::string& WorkingFolder) {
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
  std::vector<char*> Argv;
  Argv.push_back(const_cast<char*>(Program.c_str()));
  for (const std::string& A : Arguments)
    Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);

  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  if (!WorkingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&Actions, WorkingFolder.c_str());
  pid_t Pid = 0;
  const int Error = posix_spawnp(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Error != 0)
    return "Cannot start " + Program + ": " + std::strerror(Error);
  std::thread([Pid] {
    int Status = 0;
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return "";
}

} // namespace kelvo
