// kelvo-mobservice: a mob service for Kelvo's mob search and zone list on
// this machine, answering from bundled XML files.
#include "MobService.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace {

void Usage(std::FILE* To) {
  std::fputs("usage: kelvo-mobservice [--port N] [--data DIR]\n"
             "\n"
             "Answers Kelvo's mob queries on 127.0.0.1 (port 8642 by default) from\n"
             "realms.xml, zones.xml and mobs.xml in DIR (default data/mobservice, else\n"
             "the installed sample data).\n",
             To);
}

} // namespace

int main(int Argc, char** Argv) {
  int Port = 8642;
  std::string Dir = "data/mobservice";
  bool DirGiven = false;
  for (int I = 1; I < Argc; ++I) {
    const std::string A = Argv[I];
    if (A == "--help" || A == "-h") {
      Usage(stdout);
      return 0;
    }
    if (A == "--port" && I + 1 < Argc) {
      char* End = nullptr;
      const long P = std::strtol(Argv[++I], &End, 10);
      if (*End || P < 1 || P > 65535) {
        std::fprintf(stderr, "kelvo-mobservice: not a port: %s\n", Argv[I]);
        return 2;
      }
      Port = static_cast<int>(P);
    } else if (A == "--data" && I + 1 < Argc) {
      Dir = Argv[++I];
      DirGiven = true;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  // Installed, the sample data lies under <prefix>/share/kelvo.
  std::error_code Ec;
  if (!DirGiven && !std::filesystem::is_directory(Dir, Ec)) {
    const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Ec);
    const std::filesystem::path Shipped = Self.parent_path() / "../share/kelvo/mobservice";
    if (!Ec && std::filesystem::is_directory(Shipped, Ec))
      Dir = Shipped.lexically_normal().string();
  }
  try {
    const kelvo::TMobServiceData Data(Dir);
    httplib::Server Server;
    kelvo::AddMobServiceRoutes(Server, Data);
    if (!Server.bind_to_port("127.0.0.1", Port)) {
      std::fprintf(stderr, "kelvo-mobservice: cannot listen on 127.0.0.1:%d\n", Port);
      return 1;
    }
    std::printf("kelvo-mobservice: answering on 127.0.0.1:%d from %s\n", Port, Dir.c_str());
    std::fflush(stdout);
    Server.listen_after_bind();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "kelvo-mobservice: %s\n", E.what());
    return 1;
  }
  return 0;
}
