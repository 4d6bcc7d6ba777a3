// kelvo-mobservice: a mob service for Kelvo's mob search and zone list on
// this machine, answering from bundled XML files.
#include "MobService.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

void Usage(std::FILE* To) {
  std::fputs("usage: kelvo-mobservice [--port N] [--data DIR]\n"
             "\n"
             "Answers Kelvo's mob queries on 127.0.0.1 (port 8642 by default) from\n"
             "realms.xml, zones.xml and mobs.xml in DIR (default data/mobservice).\n",
             To);
}

} // namespace

int main(int Argc, char** Argv) {
  int Port = 8642;
  std::string Dir = "data/mobservice";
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
    } else {
      Usage(stderr);
      return 2;
    }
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
