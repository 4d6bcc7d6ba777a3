// kelvo-mobservice: a mob service for Kelvo's mob search and zone list on
// this machine, answering from bundled XML files.
#include "MobServer.h"
#include "MobService.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace {

// Goes to stdout with exit code 0 when asked for, and to stderr with code 2 after a bad command
// line.
void Usage(std::FILE* To) {
  std::fputs("usage: kelvo-mobservice [--listen ADDRESS] [--port N] [--data DIR]\n"
             "\n"
             "Answers Kelvo's mob queries on ADDRESS (127.0.0.1, this machine only, by\n"
             "default; 0.0.0.0 or a network address lets other machines ask) and port N\n"
             "(8642 by default, 0 for any free one) from realms.xml, zones.xml and\n"
             "mobs.xml in DIR (default data/mobservice, else the installed sample data).\n"
             "Anyone who can reach the port can query it: there are no accounts.\n",
             To);
}

} // namespace

int main(int Argc, char** Argv) {
  int Port = 8642;
  std::string Address = "127.0.0.1";
  std::string Dir = "data/mobservice";
  bool DirGiven = false;
  for (int I = 1; I < Argc; ++I) {
    const std::string A = Argv[I];
    if (A == "--help" || A == "-h") {
      Usage(stdout);
      return 0;
    }
    // An option standing last without its value fails this test and the ones below, and ends in
    // the usage error.
    if (A == "--port" && I + 1 < Argc) {
      char* End = nullptr;
      const long P = std::strtol(Argv[++I], &End, 10);
      // *End catches trailing text such as "80x". The range is tested on the long, before the
      // cast, so 70000 is refused, not wrapped.
      if (*End || P < 0 || P > 65535) {
        std::fprintf(stderr, "kelvo-mobservice: not a port: %s\n", Argv[I]);
        return 2;
      }
      Port = static_cast<int>(P);
    } else if (A == "--listen" && I + 1 < Argc) {
      Address = Argv[++I];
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
  // A directory named with --data is never replaced. If neither default exists, Dir stays as it is
  // and loading throws below.
  if (!DirGiven && !std::filesystem::is_directory(Dir, Ec)) {
    const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Ec);
    const std::filesystem::path Shipped = Self.parent_path() / "../share/kelvo/mobservice";
    // Ec now holds the outcome of read_symlink, which cleared any earlier error.
    if (!Ec && std::filesystem::is_directory(Shipped, Ec))
      Dir = Shipped.lexically_normal().string();
  }
  try {
    // Declared before Server, so it is destroyed after the server whose routes were given a
    // reference to it.
    const kelvo::TMobServiceData Data(Dir);
    kelvo::TMobServer Server;
    kelvo::AddMobServiceRoutes(Server.Routes(), Data);
    // With port 0 the number is known only after binding, so the returned one is printed.
    Port = Server.Bind(Address, Port);
    std::printf("kelvo-mobservice: answering on %s port %d from %s\n", Address.c_str(), Port,
                Dir.c_str());
    // Into a pipe stdout is fully buffered; without this a waiting program would not see the line
    // before Run.
    std::fflush(stdout);
    Server.Run();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "kelvo-mobservice: %s\n", E.what());
    return 1;
  }
  return 0;
}
