// The mob service's network side on the loopback interface: clients that
// send slowly, requests with bodies, a second copy on the same port, and the
// program's --listen. Every wait is bounded; the servers stop by themselves.
#include "MobServer.h"
#include "MobService.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kelvo {
namespace {

using namespace std::chrono_literals;

const std::string RealmsQuery = "GET /daoc/mobs.php?a=realms&f=xml HTTP/1.1\r\nHost: x\r\n";

// The service with the bundled data, answering on a free port of Address.
struct TRunningService {
  explicit TRunningService(const TMobServerLimits& Limits = TMobServerLimits()) : Server(Limits) {
    AddMobServiceRoutes(Server.Routes(), Data);
    Port = Server.Bind("127.0.0.1", 0);
    Thread = std::thread([this] { Server.Run(); });
  }
  ~TRunningService() {
    Server.Stop();
    Thread.join();
  }

  const TMobServiceData Data{std::string(KELVO_SOURCE_DIR) + "/data/mobservice"};
  TMobServer Server;
  int Port = 0;
  std::thread Thread;
};

// A client socket; every read gives up after 20 seconds.
class TSocket {
public:
  explicit TSocket(int Port, const char* Address = "127.0.0.1") {
    FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(static_cast<uint16_t>(Port));
    inet_pton(AF_INET, Address, &A.sin_addr);
    timeval T{20, 0};
    setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &T, sizeof T);
    setsockopt(FFd, SOL_SOCKET, SO_SNDTIMEO, &T, sizeof T);
    Connected = connect(FFd, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
  }
  ~TSocket() { close(FFd); }
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;

  bool Send(const std::string& S) {
    return send(FFd, S.data(), S.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(S.size());
  }
  // Until the server closes the connection (or reading fails or times out).
  std::string ReadToEnd() {
    std::string Out;
    char Buf[4096];
    ssize_t N;
    while ((N = recv(FFd, Buf, sizeof Buf, 0)) > 0)
      Out.append(Buf, static_cast<size_t>(N));
    Closed = N == 0 || (N < 0 && errno == ECONNRESET);
    return Out;
  }
  // Until Count answers' ends were read ("</realms>" closes each).
  std::string ReadAnswers(int Count) {
    std::string Out;
    char Buf[4096];
    size_t Seen = 0, At = 0;
    while (Seen < static_cast<size_t>(Count)) {
      const ssize_t N = recv(FFd, Buf, sizeof Buf, 0);
      if (N <= 0)
        break;
      Out.append(Buf, static_cast<size_t>(N));
      for (size_t P; (P = Out.find("</realms>", At)) != std::string::npos; At = P + 1)
        ++Seen;
    }
    return Out;
  }
  // Nothing came and the connection is still open, without waiting.
  bool QuietAndOpen() {
    char B;
    return recv(FFd, &B, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
  }

  bool Connected = false;
  bool Closed = false;

private:
  int FFd = -1;
};

TEST(MobServer, SlowClientsHoldNoWorkerAndAreDroppedAtTheirDeadline) {
  TMobServerLimits Limits;
  Limits.Workers = 2;
  const TRunningService Service(Limits);
  // Eight clients that send their request a byte at a time: each byte would
  // restart a time-out per read.
  std::vector<std::unique_ptr<TSocket>> Slow;
  for (int I = 0; I < 8; ++I) {
    Slow.push_back(std::make_unique<TSocket>(Service.Port));
    ASSERT_TRUE(Slow.back()->Connected);
  }
  std::atomic<bool> Done = false;
  std::thread Dripper([&] {
    for (size_t Byte = 0; !Done && Byte < RealmsQuery.size(); ++Byte) {
      for (auto& S : Slow)
        S->Send(RealmsQuery.substr(Byte, 1));
      std::this_thread::sleep_for(200ms);
    }
  });

  httplib::Client Client("127.0.0.1", Service.Port);
  Client.set_connection_timeout(20);
  Client.set_read_timeout(20);
  const auto R = Client.Get("/daoc/mobs.php?a=realms&f=xml");
  const bool SlowStillThere =
      std::all_of(Slow.begin(), Slow.end(), [](const auto& S) { return S->QuietAndOpen(); });
  ASSERT_TRUE(R) << httplib::to_string(R.error());
  EXPECT_EQ(R->status, 200);
  EXPECT_NE(R->body.find("Hibernia"), std::string::npos);
  EXPECT_TRUE(SlowStillThere) << "the normal request was answered only after the slow ones went";

  // Still dripping, each is told its request took too long, and closed.
  for (auto& S : Slow) {
    EXPECT_EQ(S->ReadToEnd().rfind("HTTP/1.1 408 ", 0), 0u);
    EXPECT_TRUE(S->Closed);
  }
  Done = true;
  Dripper.join();
}

TEST(MobServer, RefusesBodiesWithoutReadingThem) {
  const TRunningService Service;
  const std::string Big = "Content-Length: 100000000\r\n";
  const struct {
    std::string Head;
    const char* Status;
  } cases[] = {
      {"POST /daoc/mobs.php HTTP/1.1\r\nHost: x\r\n" + Big + "\r\n", "405"},
      {"POST /daoc/mobs.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n" + Big + "\r\n", "405"},
      {"PUT /daoc/mobs.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "405"},
      {RealmsQuery + Big + "\r\n", "413"},
      {RealmsQuery + "Transfer-Encoding: chunked\r\n\r\n", "413"},
  };
  const std::string Chunk(64 * 1024, 'x');
  for (const auto& c : cases) {
    TSocket S(Service.Port);
    ASSERT_TRUE(S.Send(c.Head));
    S.Send(Chunk); // a start of the body; the rest never comes
    const std::string Answer = S.ReadToEnd();
    EXPECT_EQ(Answer.rfind(std::string("HTTP/1.1 ") + c.Status + " ", 0), 0u) << c.Head << Answer;
    EXPECT_EQ(Answer.find("100 Continue"), std::string::npos) << Answer;
    EXPECT_TRUE(S.Closed) << c.Head;
  }
  // A body-less GET still gets its answer.
  TSocket S(Service.Port);
  ASSERT_TRUE(S.Send(RealmsQuery + "Content-Length: 0\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(S.ReadToEnd().rfind("HTTP/1.1 200 ", 0), 0u);
}

TEST(MobServer, AnswersRequestsOneAfterAnotherOnAKeptConnection) {
  const TRunningService Service;
  TSocket S(Service.Port);
  // Two at once, then a third after their answers.
  ASSERT_TRUE(S.Send(RealmsQuery + "\r\n" + RealmsQuery + "\r\n"));
  const std::string Two = S.ReadAnswers(2);
  ASSERT_TRUE(S.Send(RealmsQuery + "\r\n"));
  const std::string Three = Two + S.ReadAnswers(1);
  size_t Count = 0;
  for (size_t P = 0; (P = Three.find("HTTP/1.1 200 ", P)) != std::string::npos; ++P)
    ++Count;
  EXPECT_EQ(Count, 3u) << Three;
}

TEST(MobServer, ASecondServerOnTheSamePortFails) {
  const TRunningService Service;
  for (const char* Address : {"127.0.0.1", "0.0.0.0"}) {
    TMobServer Second;
    try {
      Second.Bind(Address, Service.Port);
      ADD_FAILURE() << "a second server listens on the port through " << Address;
    } catch (const std::runtime_error& E) {
      EXPECT_EQ(E.what(), "port " + std::to_string(Service.Port) + " is in use");
    }
  }
}

// kelvo-mobservice run with Args; stopped when the test is done with it.
class TServiceProgram {
public:
  explicit TServiceProgram(std::vector<std::string> Args) {
    Args.insert(Args.begin(), KELVO_MOBSERVICE);
    Args.push_back("--data");
    Args.push_back(std::string(KELVO_SOURCE_DIR) + "/data/mobservice");
    int Out[2], Err[2];
    if (pipe2(Out, O_CLOEXEC) != 0 || pipe2(Err, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Out[1], 1);
    posix_spawn_file_actions_adddup2(&Actions, Err[1], 2);
    std::vector<char*> Argv;
    for (std::string& A : Args)
      Argv.push_back(A.data());
    Argv.push_back(nullptr);
    if (posix_spawn(&FPid, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0)
      FPid = -1;
    posix_spawn_file_actions_destroy(&Actions);
    close(Out[1]);
    close(Err[1]);
    FOut = Out[0];
    FErr = Err[0];
  }
  ~TServiceProgram() {
    if (FPid > 0 && !FExited) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
    close(FOut);
    close(FErr);
  }

  // Its first line on standard output, waiting at most 20 seconds.
  std::string FirstLine() { return ReadLine(FOut); }
  // Its exit status and what it wrote to standard error, when it ends by
  // itself within 20 seconds; -1 otherwise.
  int ExitStatus(std::string& Error) {
    Error = ReadLine(FErr);
    for (int I = 0; I < 200; ++I) {
      int Status = 0;
      if (waitpid(FPid, &Status, WNOHANG) == FPid) {
        FExited = true;
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
      }
      std::this_thread::sleep_for(100ms);
    }
    return -1;
  }

private:
  static std::string ReadLine(int Fd) {
    std::string Line;
    const auto Deadline = std::chrono::steady_clock::now() + 20s;
    char C;
    while (std::chrono::steady_clock::now() < Deadline) {
      pollfd P{Fd, POLLIN, 0};
      if (poll(&P, 1, 100) <= 0)
        continue;
      if (read(Fd, &C, 1) != 1 || C == '\n')
        break;
      Line += C;
    }
    return Line;
  }

  pid_t FPid = -1;
  int FOut = -1, FErr = -1;
  bool FExited = false;
};

// The port from "kelvo-mobservice: answering on ADDRESS port N from DIR".
int PortOf(const std::string& Line) {
  const size_t P = Line.find(" port ");
  return P == std::string::npos ? 0 : std::atoi(Line.c_str() + P + 6);
}

TEST(MobServiceProgram, ASecondCopyOnAPortInUseSaysSo) {
  TServiceProgram First({"--port", "0"});
  const int Port = PortOf(First.FirstLine());
  ASSERT_GT(Port, 0);
  TServiceProgram Second({"--port", std::to_string(Port)});
  std::string Error;
  EXPECT_EQ(Second.ExitStatus(Error), 1);
  EXPECT_EQ(Error, "kelvo-mobservice: port " + std::to_string(Port) + " is in use");
}

TEST(MobServiceProgram, ListensOnTheAddressGiven) {
  // Any 127.x.y.z address is this machine's; the service answers on the one
  // given and not on 127.0.0.1.
  TServiceProgram Program({"--listen", "127.0.0.2", "--port", "0"});
  const std::string Line = Program.FirstLine();
  const int Port = PortOf(Line);
  ASSERT_GT(Port, 0) << Line;
  EXPECT_NE(Line.find("127.0.0.2"), std::string::npos) << Line;
  {
    TSocket S(Port, "127.0.0.2");
    ASSERT_TRUE(S.Connected);
    ASSERT_TRUE(S.Send(RealmsQuery + "Connection: close\r\n\r\n"));
    EXPECT_NE(S.ReadToEnd().find("Albion"), std::string::npos);
  }
  EXPECT_FALSE(TSocket(Port, "127.0.0.1").Connected);

  // An address of no interface of this machine (a documentation one).
  TServiceProgram Wrong({"--listen", "192.0.2.1", "--port", "0"});
  std::string Error;
  EXPECT_EQ(Wrong.ExitStatus(Error), 1);
  EXPECT_EQ(Error.rfind("kelvo-mobservice: cannot listen on 192.0.2.1:0: ", 0), 0u) << Error;
}

} // namespace
} // namespace kelvo
