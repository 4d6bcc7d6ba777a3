#pragma once
// The mob service's network side. One reception thread accepts connections
// and gathers each request's line and headers without blocking; only a
// request that arrived whole goes to a worker, which answers it through
// cpp-httplib's routing. So a client that sends slowly, or not at all, holds
// a socket but never a worker, and it is dropped when its request is not
// complete by its deadline. Only GET and HEAD without a body are answered;
// any other request is refused before its body is read, and its connection
// closed.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvo {

struct TMobServerLimits {
  // From the moment a connection is accepted, or its previous answer sent,
  // until the request line and headers are all in.
  std::chrono::milliseconds RequestDeadline{5000};
  // For sending one answer.
  std::chrono::milliseconds WriteDeadline{5000};
  size_t Workers = 4;
  // Open connections; more are closed as soon as they are accepted.
  size_t MaxConnections = 256;
  // Request line and headers together.
  size_t MaxHeadBytes = 16 * 1024;
};

class TMobServer final : private httplib::Server {
public:
  explicit TMobServer(const TMobServerLimits& Limits = TMobServerLimits());
  ~TMobServer() override;
  TMobServer(const TMobServer&) = delete;
  TMobServer& operator=(const TMobServer&) = delete;

  // Where the answers' routes are added.
  httplib::Server& Routes() { return *this; }

  // Listens on Address (a numeric IPv4 or IPv6 address or a host name) and
  // Port (0: any free port); returns the port. The port is not shared: when
  // another socket listens on it, throws std::runtime_error("port N is in
  // use"); other failures throw with the address and the system's reason.
  // REQUIRES: called once, before Run.
  int Bind(const std::string& Address, int Port);

  // Answers until Stop() is called, then closes every connection and
  // returns after the workers finished their answers.
  // REQUIRES: Bind succeeded.
  void Run();
  // From any thread, also before Run.
  void Stop();

private:
  struct TConn {
    int Fd = -1;
    std::string In; // received and not yet taken by a request, from Pos on
    size_t Pos = 0;
    std::chrono::steady_clock::time_point Deadline;
    size_t Served = 0;     // answers sent on this connection
    bool Draining = false; // refused: read and dropped until closed
  };
  class TStream;

  void Accept(std::vector<TConn>& Pending);
  // False when the connection is to be closed.
  bool Receive(TConn& C);
  void Dispatch(TConn&& C);
  void WorkerLoop();
  void Serve(TConn& C);
  void GiveBack(TConn&& C);
  void Close(TConn& C);
  void Wake();

  const TMobServerLimits FLimits;
  int FListen = -1;
  int FWake[2] = {-1, -1};
  std::atomic<bool> FStopping{false};
  std::atomic<size_t> FOpen{0};

  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<TConn> FQueue;     // whole requests waiting for a worker
  std::vector<TConn> FReturned; // answered, waiting for their next request
  std::vector<std::thread> FWorkers;
};

} // namespace kelvo
