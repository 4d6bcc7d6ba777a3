#pragma once
// A program started by a test, with its standard output read through a pipe
// line by line. The program is killed and reaped when the object goes, so a
// failing test never leaves it running.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelvo::test {

// The tests' environment with Env ("NAME=VALUE" each) put over it.
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& Env) {
  std::vector<std::string> Vars;
  for (char** E = environ; *E; ++E) {
    const std::string V = *E;
    bool Replaced = false;
    for (const std::string& N : Env)
      Replaced = Replaced || V.compare(0, N.find('=') + 1, N, 0, N.find('=') + 1) == 0;
    if (!Replaced)
      Vars.push_back(V);
  }
  Vars.insert(Vars.end(), Env.begin(), Env.end());
  return Vars;
}

// Pointers to Strings' texts, ended by a null pointer, as exec takes them.
// Strings must outlive the result.
inline std::vector<char*> ExecArray(const std::vector<std::string>& Strings) {
  std::vector<char*> Out;
  for (const std::string& S : Strings)
    Out.push_back(const_cast<char*>(S.c_str()));
  Out.push_back(nullptr);
  return Out;
}

class TChildProcess {
public:
  // Runs Args[0] with Args in the folder Dir, with the environment of the
  // tests changed by Env ("NAME=VALUE" each).
  TChildProcess(const std::vector<std::string>& Args, const std::vector<std::string>& Env,
                const std::string& Dir) {
    const std::vector<std::string> Vars = ChildEnvironment(Env);
    // Everything the child needs is made before the fork.
    std::vector<char*> Argv = ExecArray(Args), Envp = ExecArray(Vars);
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    FPid = fork();
    if (FPid < 0)
      throw std::runtime_error("fork failed");
    if (FPid == 0) {
      dup2(Pipe[1], STDOUT_FILENO);
      if (chdir(Dir.c_str()) == 0)
        execve(Argv[0], Argv.data(), Envp.data());
      _exit(127);
    }
    close(Pipe[1]);
    FOut = Pipe[0];
  }
  ~TChildProcess() {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    close(FOut);
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  pid_t Pid() const { return FPid; }

  // The next line written (without its line feed); nothing when the program
  // wrote no whole line within Timeout or closed its output.
  std::optional<std::string> ReadLine(std::chrono::milliseconds Timeout) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    for (;;) {
      if (const size_t End = FBuffer.find('\n'); End != std::string::npos) {
        std::string Line = FBuffer.substr(0, End);
        FBuffer.erase(0, End + 1);
        return Line;
      }
      const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
          Deadline - std::chrono::steady_clock::now());
      if (Left.count() <= 0)
        return std::nullopt;
      pollfd P{FOut, POLLIN, 0};
      if (poll(&P, 1, static_cast<int>(Left.count())) <= 0)
        continue;
      char Buf[4096];
      const ssize_t N = read(FOut, Buf, sizeof Buf);
      if (N <= 0)
        return std::nullopt;
      FBuffer.append(Buf, static_cast<size_t>(N));
    }
  }

  // Reads lines until one equals Line; false when none did in time.
  bool WaitForLine(const std::string& Line, std::chrono::milliseconds Timeout) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    for (;;) {
      const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
          Deadline - std::chrono::steady_clock::now());
      const std::optional<std::string> Got = ReadLine(std::max(Left, std::chrono::milliseconds(0)));
      if (!Got)
        return false;
      if (*Got == Line)
        return true;
    }
  }

private:
  pid_t FPid = -1;
  int FOut = -1;
  std::string FBuffer;
};

} // namespace kelvo::test
