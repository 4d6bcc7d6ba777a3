#pragma once
// A fuzz target's scratch folder for the files it feeds the code under test,
// on a tmpfs when there is one: the code fsyncs every file it writes, which
// costs nothing there. The folder goes when the process ends (fork mode
// starts one process per job, and each cleans up after itself).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kelvo::fuzz {

// Creates the folder, named after Name, once per process; aborts on failure.
inline std::string MakeScratchFolder(const std::string& Name) {
  static std::string Folder;
  std::string Base = "/tmp";
  if (const char* T = std::getenv("TMPDIR"); T && *T)
    Base = T;
  else if (access("/dev/shm", W_OK) == 0)
    Base = "/dev/shm";
  std::string Dir = Base + "/" + Name + "-XXXXXX";
  if (!mkdtemp(Dir.data())) {
    std::perror(Dir.c_str());
    std::abort();
  }
  Folder = Dir;
  std::atexit([] {
    std::error_code Ec;
    std::filesystem::remove_all(Folder, Ec);
  });
  return Dir;
}

} // namespace kelvo::fuzz
