/*
 * Keeps the key helper running as a child process under Wine and talks to it over two pipes, one
 * line out and one line back. The public calls build a command for Ask, some through AskWindow;
 * Ask lets EnsureRunning start the child when needed, writes the line and waits in ReadLine.
 * Answers do not say which command they belong to, so one must be read before the next command
 * goes out, and calls must not overlap. A failed exchange ends the child through Stop and the next
 * call starts another, while FUnusable rules out further starts. FError carries the reason for a
 * failure.
 */
#include "platform/linux/WineKeyHelper.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kelvo {

namespace {

using TSteady = std::chrono::steady_clock;

// Writing to a helper that has ended raises SIGPIPE, which would end this
// program: the signal is held back for the write and discarded.
bool WriteAll(int Fd, std::string_view Data) {
  sigset_t Pipe, Old;
  sigemptyset(&Pipe);
  sigaddset(&Pipe, SIGPIPE);
  // The mask belongs to this thread alone; Old keeps what the caller had blocked, to be put back
  // at the end.
  pthread_sigmask(SIG_BLOCK, &Pipe, &Old);
  bool Ok = true;
  while (!Data.empty()) {
    const ssize_t N = write(Fd, Data.data(), Data.size());
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0) {
      Ok = false;
      // The blocked signal stays pending and would strike as soon as the old mask returns, so it
      // is taken off first. The zero timeout keeps this from hanging when none is pending, as when
      // the program ignores SIGPIPE.
      if (errno == EPIPE) {
        const timespec Now{};
        sigtimedwait(&Pipe, nullptr, &Now);
      }
      break;
    }
    // A write may take only part of the data; the loop goes on with the rest.
    Data.remove_prefix(static_cast<size_t>(N));
  }
  pthread_sigmask(SIG_SETMASK, &Old, nullptr);
  return Ok;
}

// This program's environment with WINEPREFIX set or left out as chosen, the
// Wine's own variables on top, and Wine's diagnostics off unless the player
// asked for them.
std::vector<std::string> HelperEnvironment(const std::string& Prefix, const TEnvironment& Wine) {
  std::vector<std::string> Env;
  bool HasDebug = false;
  for (char** E = environ; *E; ++E) {
    const std::string_view Entry(*E);
    const std::string_view Name = Entry.substr(0, Entry.find('='));
    // Names that are set below are left out of the copy, so that the helper does not get two
    // values for one name. With an empty Prefix, a WINEPREFIX of our own is passed on unless Wine
    // lists one.
    if ((Name == "WINEPREFIX" && !Prefix.empty()) ||
        std::any_of(Wine.begin(), Wine.end(), [&](const auto& V) { return V.first == Name; }))
      continue;
    HasDebug = HasDebug || Name == "WINEDEBUG";
    Env.emplace_back(Entry);
  }
  if (!Prefix.empty())
    Env.push_back("WINEPREFIX=" + Prefix);
  for (const auto& [Name, Value] : Wine)
    Env.push_back(Name + "=" + Value);
  if (!HasDebug)
    Env.emplace_back("WINEDEBUG=-all");
  return Env;
}

} // namespace

// Starts nothing yet: the first Ask does. The settings are held by value, since BeforeStart may
// change them.
TWineKeyHelper::TWineKeyHelper(TWineKeyHelperSettings Settings, TClock& Clock)
    : FSettings(std::move(Settings)), FClock(Clock) {}

TWineKeyHelper::~TWineKeyHelper() {
  Stop();
}

// Returns false so that a bool method can report and return in one statement.
bool TWineKeyHelper::Fail(const std::string& Why) {
  FError = Why;
  return false;
}

// May be called in any state, even twice: each step checks its member and resets it. FError is
// left alone, so a reason recorded before the call survives it.
void TWineKeyHelper::Stop() {
  if (FToHelper >= 0) {
    // The result does not matter, as the helper may be gone already; closing the pipe also shows
    // it the end of its input.
    WriteAll(FToHelper, "quit\n");
    close(FToHelper);
    FToHelper = -1;
  }
  if (FFromHelper >= 0) {
    close(FFromHelper);
    FFromHelper = -1;
  }
  if (FPid > 0) {
    // A helper that does not end by itself within a moment is ended.
    int Status = 0;
    // 50 rounds of 10 ms, about half a second in all.
    for (int I = 0; I < 50; ++I) {
      // Not 0 means that the child was collected or that there is none to wait for; either way its
      // number must not be used again.
      if (waitpid(FPid, &Status, WNOHANG) != 0) {
        FPid = -1;
        break;
      }
      usleep(10'000);
    }
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      // Waits until the killed child is collected, or it would remain as a zombie.
      while (waitpid(FPid, &Status, 0) < 0 && errno == EINTR) {
      }
      FPid = -1;
    }
  }
  // Text left from this helper would otherwise be read as an answer of the next one.
  FBuffer.clear();
}

// True means that a child runs which has already said "ready". The cheap checks come first, so a
// call with a running helper costs one waitpid.
bool TWineKeyHelper::EnsureRunning() {
  if (FUnusable)
    return false;
  if (FPid > 0) {
    int Status = 0;
    // This call also collects a child that has ended. Its number may then be reused by the system,
    // so FPid is cleared before Stop runs.
    if (waitpid(FPid, &Status, WNOHANG) == 0)
      return true;
    FPid = -1; // it ended: start it again below
    Stop();
  }
  const auto Unusable = [this](const std::string& Why) {
    FUnusable = true;
    Stop();
    return Fail(Why);
  };
  if (FSettings.HelperProgram.empty())
    return Unusable("the Wine key helper was not built (it needs mingw-w64)");
  struct stat St;
  // Checked here because posix_spawnp reports only on the Wine command, not on the program Wine is
  // to run.
  if (stat(FSettings.HelperProgram.c_str(), &St) != 0)
    return Unusable("the Wine key helper " + FSettings.HelperProgram +
                    " is missing: " + std::strerror(errno));
  if (BeforeStart) {
    // FError still says why from the last refusal.
    if (FRefused && FClock.GetTickCount() - FRefusedTick < RetryMs)
      return false;
    std::string Why;
    // The hook gets FSettings itself, so what it chooses holds for this start and stays for later
    // ones. Unlike Unusable, a refusal is not final.
    FRefused = !BeforeStart(FSettings, Why);
    if (FRefused) {
      FRefusedTick = FClock.GetTickCount();
      return Fail("the Wine key helper is not started: " + Why);
    }
  }

  // In carries commands to the helper, Out its answers; index 0 is the reading end. O_CLOEXEC
  // keeps the ends out of other programs started from here, where a stray copy could hide that a
  // side has closed.
  int In[2], Out[2];
  if (pipe2(In, O_CLOEXEC) != 0)
    return Unusable(std::string("no pipe for the Wine key helper: ") + std::strerror(errno));
  if (pipe2(Out, O_CLOEXEC) != 0) {
    close(In[0]);
    close(In[1]);
    return Unusable(std::string("no pipe for the Wine key helper: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // The copies made by dup2 do not close on exec, so the helper keeps them as its standard input
  // and output.
  posix_spawn_file_actions_adddup2(&Actions, In[0], 0);
  posix_spawn_file_actions_adddup2(&Actions, Out[1], 1);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> Env = HelperEnvironment(FSettings.WinePrefix, FSettings.WineEnvironment);
  // Envp points into the strings of Env, so Env must be complete before this and stay unchanged
  // until the spawn.
  std::vector<char*> Envp;
  for (std::string& E : Env)
    Envp.push_back(E.data());
  Envp.push_back(nullptr);
  std::string Program = FSettings.WineCommand;
  std::string Helper = FSettings.HelperProgram;
  char* Argv[] = {Program.data(), Helper.data(), nullptr};
  pid_t Pid = -1;
  // A bare command name is searched in this program's PATH, not in the one in Envp. The error
  // comes back as the result, not in errno.
  const int Error = posix_spawnp(&Pid, Program.c_str(), &Actions, nullptr, Argv, Envp.data());
  posix_spawn_file_actions_destroy(&Actions);
  // The helper's ends are closed on our side. With Out[1] still open here, ReadLine would not see
  // the end of file when the helper ends.
  close(In[0]);
  close(Out[1]);
  if (Error != 0) {
    close(In[1]);
    close(Out[0]);
    return Unusable("cannot start " + FSettings.WineCommand + ": " + std::strerror(Error));
  }
  FPid = Pid;
  FToHelper = In[1];
  FFromHelper = Out[0];
  // The greeting must be read now, or it would pass for the answer to the first command.
  const std::optional<std::string> First = ReadLine(FSettings.StartTimeoutMs);
  if (!First || *First != "ready")
    return Unusable("the Wine key helper did not start (" + FSettings.WineCommand + " " +
                    FSettings.HelperProgram + ": " +
                    (First ? "answered \"" + *First + "\"" : FError) + ")");
  return true;
}

std::optional<std::string> TWineKeyHelper::ReadLine(uint32_t TimeoutMs) {
  // The deadline is fixed once, so an answer that arrives in pieces does not extend it. The steady
  // clock ignores changes of the system time.
  const auto Deadline = TSteady::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    // The buffer is looked at before the time, so a line already received is returned even when
    // the time is up. What follows it stays for the next call.
    if (const size_t End = FBuffer.find('\n'); End != std::string::npos) {
      std::string Line = FBuffer.substr(0, End);
      FBuffer.erase(0, End + 1);
      if (!Line.empty() && Line.back() == '\r') // the helper's C runtime writes text mode
        Line.pop_back();
      return Line;
    }
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TSteady::now());
    if (Left.count() <= 0) {
      FError = "no answer within " + std::to_string(TimeoutMs) + " ms";
      return std::nullopt;
    }
    pollfd P{FFromHelper, POLLIN, 0};
    // Waits at most 20 ms at a time so that the Sleep below gets its turn.
    const int Ready = poll(&P, 1, static_cast<int>(std::min<int64_t>(Left.count(), 20)));
    if (Ready < 0 && errno != EINTR) {
      FError = std::strerror(errno);
      return std::nullopt;
    }
    // 0 is a slice without data; a negative value here can only be EINTR.
    if (Ready <= 0) {
      FClock.Sleep(0); // lets the window repaint during a long wait
      continue;
    }
    char Chunk[256];
    // Does not block, as poll reported data or a closed pipe; the latter reads as 0 bytes.
    const ssize_t N = read(FFromHelper, Chunk, sizeof Chunk);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0) {
      FError = "the helper ended";
      return std::nullopt;
    }
    FBuffer.append(Chunk, static_cast<size_t>(N));
  }
}

// Command must hold no line break: the helper would see two commands, and the answers would lag
// one behind.
std::optional<std::string> TWineKeyHelper::Ask(const std::string& Command, uint32_t TimeoutMs) {
  if (!EnsureRunning())
    return std::nullopt;
  if (!WriteAll(FToHelper, Command + "\n")) {
    Fail("the Wine key helper ended");
    Stop();
    return std::nullopt;
  }
  std::optional<std::string> Answer = ReadLine(TimeoutMs);
  if (!Answer) {
    // ReadLine leaves only the bare cause, which gets its context here: "the Wine key helper
    // failed: no answer within 3000 ms".
    FError = "the Wine key helper failed: " + FError;
    Stop(); // out of step with its answers: the next call starts afresh
  }
  return Answer;
}

std::optional<uint64_t> TWineKeyHelper::AskWindow(const std::string& Command) {
  const std::optional<std::string> Answer = Ask(Command, FSettings.AnswerTimeoutMs);
  if (!Answer)
    return std::nullopt;
  // An unexpected answer is still one whole line, so the exchange stays in step and the helper is
  // kept running.
  if (!Answer->starts_with("hwnd ")) {
    Fail("the Wine key helper answered \"" + *Answer + "\"");
    return std::nullopt;
  }
  // 5 is the length of "hwnd ": "hwnd 65600" gives 65600. A 0 is an answer too, unlike nothing.
  return std::strtoull(Answer->c_str() + 5, nullptr, 10);
}

std::optional<uint64_t> TWineKeyHelper::FindWindow(const std::string& ClassName) {
  return AskWindow("find " + ClassName);
}

bool TWineKeyHelper::SendMessage(uint64_t Window, uint32_t Msg, uint32_t WParam, uint32_t LParam) {
  // Numbers go out in decimal: the arguments 65600, 256, 65 and 1 make "send 65600 256 65 1".
  const std::optional<std::string> Answer =
      Ask("send " + std::to_string(Window) + " " + std::to_string(Msg) + " " +
              std::to_string(WParam) + " " + std::to_string(LParam),
          FSettings.AnswerTimeoutMs);
  if (!Answer)
    return false;
  if (*Answer != "ok")
    return Fail("the game did not take the key (" + *Answer + ")");
  return true;
}

std::optional<bool> TWineKeyHelper::GameInFront() {
  const std::optional<std::string> Answer = Ask("front", FSettings.AnswerTimeoutMs);
  if (!Answer)
    return std::nullopt;
  if (*Answer != "front" && *Answer != "notfront") {
    Fail("the Wine key helper answered \"" + *Answer + "\"");
    return std::nullopt;
  }
  return *Answer == "front";
}

bool TWineKeyHelper::Input(uint8_t Vk, uint8_t Scan, uint32_t Flags) {
  // to_string widens the bytes to int, so a Vk of 65 is written as "65" and not as a letter.
  const std::optional<std::string> Answer =
      Ask("input " + std::to_string(Vk) + " " + std::to_string(Scan) + " " + std::to_string(Flags),
          FSettings.AnswerTimeoutMs);
  if (!Answer)
    return false;
  // Gets the fixed text NotInFront, so a caller can tell this case from other failures by Error().
  if (*Answer == "notfront")
    return Fail(NotInFront);
  if (*Answer != "ok")
    return Fail("the key was not sent (" + *Answer + ")");
  return true;
}

std::optional<uint64_t> TWineKeyHelper::ForegroundWindow() {
  return AskWindow("foreground");
}

std::optional<std::string> TWineKeyHelper::WindowTitle(uint64_t Window) {
  const std::optional<std::string> Answer =
      Ask("title " + std::to_string(Window), FSettings.AnswerTimeoutMs);
  if (!Answer)
    return std::nullopt;
  if (!Answer->starts_with("title ")) {
    Fail("the Wine key helper answered \"" + *Answer + "\"");
    return std::nullopt;
  }
  // 6 is the length of "title "; with nothing after it the title is empty, which differs from no
  // answer.
  return Answer->substr(6);
}

} // namespace kelvo
