/*
 * Serves HTTP by passing each connection between one polling thread and a pool of workers. Run
 * keeps the waiting connections in a local list, Dispatch moves one with a whole request to
 * FQueue, and a worker's Serve answers it and either closes it or puts it in FReturned for Run to
 * take back. Only one side holds a connection at a time, so its fields need no lock; FMutex guards
 * just the two shared containers. The FWake pipe interrupts poll when a connection comes back or
 * Stop is called.
 */
#include "MobServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kelvo {

namespace {

using TClock = std::chrono::steady_clock;

// A refused request's body is read and dropped for this long at most before
// the connection closes, so that the client sees the answer instead of a
// reset; never more than DrainBytes of it.
constexpr std::chrono::milliseconds DrainTime{1000};
constexpr size_t DrainBytes = 1 << 20;

// Rounds up, so that 0.4 ms left gives 1 and not 0, which would make poll spin until the deadline.
// A deadline already passed gives 0, and the upper bound of one hour keeps the value within int.
int MillisecondsUntil(TClock::time_point T) {
  const auto Left = std::chrono::ceil<std::chrono::milliseconds>(T - TClock::now()).count();
  return static_cast<int>(std::clamp<long long>(Left, 0, 60 * 60 * 1000));
}

// Waits until Fd is ready for Events or Deadline passed.
bool WaitFor(int Fd, short Events, TClock::time_point Deadline) {
  for (;;) {
    pollfd P{Fd, Events, 0};
    const int N = poll(&P, 1, MillisecondsUntil(Deadline));
    // Errors and hang-ups count as ready too; the recv or send that follows reports them.
    if (N > 0)
      return true;
    // After a signal the wait is repeated with the time still left, so signals do not extend the
    // deadline.
    if (N == 0 || errno != EINTR)
      return false;
  }
}

// The request that starts at From has its line and headers.
bool HeadComplete(const std::string& In, size_t From) {
  // A blank line ends the head, whether lines end in CR LF or in a bare LF.
  return In.find("\n\r\n", From) != std::string::npos || In.find("\n\n", From) != std::string::npos;
}

// The status with which a request is refused, 0 when it is answered.
int Refusal(const httplib::Request& Req) {
  // The method is tested first, so a POST with a body gets 405, not 413.
  if (Req.method != "GET" && Req.method != "HEAD")
    return 405;
  const std::string Length = Req.get_header_value("Content-Length");
  // A missing length, "0" or "000" holds no character other than '0' and passes; "12" is refused.
  if (Req.has_header("Transfer-Encoding") || Length.find_first_not_of('0') != std::string::npos)
    return 413;
  return 0;
}

// Fills in the answer for a refused request and returns its status; for an accepted one it returns
// 0 and leaves Res as it was. Both handlers set in the constructor rely on that 0.
int Refuse(const httplib::Request& Req, httplib::Response& Res) {
  const int Status = Refusal(Req);
  if (Status == 405) {
    Res.set_header("Allow", "GET, HEAD");
    Res.set_content("Only GET is answered\n", "text/plain");
  } else if (Status == 413) {
    Res.set_content("Requests carry no body here\n", "text/plain");
  }
  Res.status = Status ? Status : Res.status;
  return Status;
}

// Called from the reception thread, which must not block on one slow client, hence MSG_DONTWAIT.
// MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the process.
void SendBestEffort(int Fd, const char* Text) {
  [[maybe_unused]] const ssize_t N = send(Fd, Text, std::strlen(Text), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Brackets keep an IPv6 address apart from the port: "::1" and 80 give "[::1]:80".
std::string Endpoint(const std::string& Address, int Port) {
  const bool V6 = Address.find(':') != std::string::npos;
  return (V6 ? "[" + Address + "]" : Address) + ":" + std::to_string(Port);
}

} // namespace

// A connection as cpp-httplib's request handling sees it: first the bytes
// the reception thread already received, then the socket, with the
// request's deadline for reading and one deadline for writing the answer.
class TMobServer::TStream final : public httplib::Stream {
public:
  // The writing time starts here, before the request is parsed and handled, so a slow handler uses
  // up part of it.
  TStream(TConn& C, std::chrono::milliseconds WriteFor)
      : FConn(C), FWriteDeadline(TClock::now() + WriteFor) {}

  bool is_readable() const override {
    return FConn.Pos < FConn.In.size() || WaitFor(FConn.Fd, POLLIN, FConn.Deadline);
  }
  bool is_writable() const override { return WaitFor(FConn.Fd, POLLOUT, FWriteDeadline); }

  // May return fewer bytes than asked for. Pos moves past what was taken, so bytes of a following
  // request stay in In for Serve to keep.
  ssize_t read(char* Ptr, size_t Size) override {
    if (FConn.Pos < FConn.In.size()) {
      const size_t N = std::min(Size, FConn.In.size() - FConn.Pos);
      std::memcpy(Ptr, FConn.In.data() + FConn.Pos, N);
      FConn.Pos += N;
      return static_cast<ssize_t>(N);
    }
    for (;;) {
      if (!WaitFor(FConn.Fd, POLLIN, FConn.Deadline))
        return -1;
      const ssize_t N = recv(FConn.Fd, Ptr, Size, 0);
      if (N >= 0 || (errno != EAGAIN && errno != EINTR))
        return N;
    }
  }

  // Sends everything or returns -1. The deadline covers the whole stream, so a client that takes a
  // few bytes at a time cannot prolong it.
  ssize_t write(const char* Ptr, size_t Size) override {
    size_t Done = 0;
    while (Done < Size) {
      if (!WaitFor(FConn.Fd, POLLOUT, FWriteDeadline))
        return -1;
      const ssize_t N = send(FConn.Fd, Ptr + Done, Size - Done, MSG_NOSIGNAL);
      if (N < 0 && errno != EAGAIN && errno != EINTR)
        return -1;
      Done += N > 0 ? static_cast<size_t>(N) : 0;
    }
    return static_cast<ssize_t>(Size);
  }

  void get_remote_ip_and_port(std::string& Ip, int& Port) const override {
    Name(getpeername, Ip, Port);
  }
  void get_local_ip_and_port(std::string& Ip, int& Port) const override {
    Name(getsockname, Ip, Port);
  }
  int socket() const override { return FConn.Fd; }

private:
  // Get is getpeername or getsockname. When it fails, Port is 0 and Ip keeps its former value.
  void Name(int (*Get)(int, sockaddr*, socklen_t*), std::string& Ip, int& Port) const {
    sockaddr_storage A{};
    socklen_t Len = sizeof A;
    char Host[INET6_ADDRSTRLEN] = "";
    Port = 0;
    if (Get(FConn.Fd, reinterpret_cast<sockaddr*>(&A), &Len) != 0)
      return;
    if (A.ss_family == AF_INET) {
      const auto* V4 = reinterpret_cast<const sockaddr_in*>(&A);
      inet_ntop(AF_INET, &V4->sin_addr, Host, sizeof Host);
      Port = ntohs(V4->sin_port);
    } else if (A.ss_family == AF_INET6) {
      const auto* V6 = reinterpret_cast<const sockaddr_in6*>(&A);
      inet_ntop(AF_INET6, &V6->sin6_addr, Host, sizeof Host);
      Port = ntohs(V6->sin6_port);
    }
    Ip = Host;
  }

  TConn& FConn;
  const TClock::time_point FWriteDeadline;
};

TMobServer::TMobServer(const TMobServerLimits& Limits) : FLimits(Limits) {
  // Both ends are non-blocking: Wake must not hang on a full pipe, and Run's emptying loop ends
  // when nothing is left to read.
  if (pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  // Refused before routing, so that a body is never read; a client that
  // waits for "100 Continue" gets the refusal instead.
  set_pre_routing_handler([](const httplib::Request& Req, httplib::Response& Res) {
    return Refuse(Req, Res) ? HandlerResponse::Handled : HandlerResponse::Unhandled;
  });
  set_expect_100_continue_handler([](const httplib::Request& Req, httplib::Response& Res) {
    const int Status = Refuse(Req, Res);
    return Status ? Status : 100;
  });
}

TMobServer::~TMobServer() {
  for (const int Fd : {FListen, FWake[0], FWake[1]})
    if (Fd >= 0)
      close(Fd);
}

int TMobServer::Bind(const std::string& Address, int Port) {
  addrinfo Hints{};
  Hints.ai_family = AF_UNSPEC;
  Hints.ai_socktype = SOCK_STREAM;
  Hints.ai_flags = AI_PASSIVE;
  addrinfo* List = nullptr;
  const std::string Where = Endpoint(Address, Port);
  if (const int E = getaddrinfo(Address.c_str(), std::to_string(Port).c_str(), &Hints, &List))
    throw std::runtime_error("cannot listen on " + Where + ": " + gai_strerror(E));
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> Free(List, freeaddrinfo);
  // Holds the reason of the last address that failed, which is the one reported when none of them
  // could be used.
  int Error = EADDRNOTAVAIL;
  for (const addrinfo* A = List; A && FListen < 0; A = A->ai_next) {
    const int Fd = socket(A->ai_family, A->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0) {
      Error = errno;
      continue;
    }
    // Address reuse lets a restarted service take its port back from
    // connections closing in TIME_WAIT; it never lets two sockets listen on
    // one port. Port reuse (SO_REUSEPORT), which would, stays off.
    const int Yes = 1;
    setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &Yes, sizeof Yes);
    if (bind(Fd, A->ai_addr, A->ai_addrlen) == 0 && ::listen(Fd, SOMAXCONN) == 0) {
      FListen = Fd;
    } else {
      Error = errno;
      close(Fd);
    }
  }
  if (FListen < 0) {
    if (Error == EADDRINUSE)
      throw std::runtime_error("port " + std::to_string(Port) + " is in use");
    throw std::runtime_error("cannot listen on " + Where + ": " + std::strerror(Error));
  }
  // With Port 0 the system picks the port, so the real one is asked from the socket.
  sockaddr_storage Bound{};
  socklen_t Len = sizeof Bound;
  getsockname(FListen, reinterpret_cast<sockaddr*>(&Bound), &Len);
  return ntohs(Bound.ss_family == AF_INET6
                   ? reinterpret_cast<const sockaddr_in6*>(&Bound)->sin6_port
                   : reinterpret_cast<const sockaddr_in*>(&Bound)->sin_port);
}

void TMobServer::Stop() {
  // Set before the wake-up, so that Run sees it when poll returns.
  FStopping = true;
  Wake();
  FReady.notify_all();
}

void TMobServer::Wake() {
  const char B = 0;
  // A failed write to a full pipe loses nothing, since the pipe is then readable anyway.
  [[maybe_unused]] const ssize_t N = ::write(FWake[1], &B, 1);
}

void TMobServer::Run() {
  for (size_t I = 0; I < std::max<size_t>(FLimits.Workers, 1); ++I)
    FWorkers.emplace_back([this] { WorkerLoop(); });
  std::vector<TConn> Pending;
  while (!FStopping) {
    {
      const std::lock_guard Lock(FMutex);
      for (TConn& C : FReturned)
        Pending.push_back(std::move(C));
      FReturned.clear();
    }
    // A request that came with the previous one is already whole.
    for (auto It = Pending.begin(); It != Pending.end();) {
      // These bytes have already left the socket, so poll would not report them and the request
      // would sit here until its deadline.
      if (!It->Draining && HeadComplete(It->In, It->Pos)) {
        Dispatch(std::move(*It));
        It = Pending.erase(It);
      } else {
        ++It;
      }
    }

    std::vector<pollfd> Fds{{FListen, POLLIN, 0}, {FWake[0], POLLIN, 0}};
    auto Next = TClock::time_point::max();
    for (const TConn& C : Pending) {
      Fds.push_back({C.Fd, POLLIN, 0});
      Next = std::min(Next, C.Deadline);
    }
    // Without connections there is no deadline to watch, and -1 waits until a descriptor is ready.
    const int N = poll(Fds.data(), Fds.size(),
                       Next == TClock::time_point::max() ? -1 : MillisecondsUntil(Next));
    if (N < 0 && errno != EINTR)
      break;
    if (Fds[1].revents) {
      char Buf[64];
      // An unread byte would make each later poll return at once.
      while (::read(FWake[0], Buf, sizeof Buf) > 0) {
      }
    }
    std::vector<TConn> Still;
    const auto Now = TClock::now();
    for (size_t I = 0; I < Pending.size(); ++I) {
      TConn& C = Pending[I];
      const bool Alive = !Fds[I + 2].revents || Receive(C);
      if (!Alive) {
        Close(C);
      } else if (!C.Draining && HeadComplete(C.In, C.Pos)) {
        // Tested before the deadline, so a request that is complete in this pass is still
        // answered.
        Dispatch(std::move(C));
      } else if (Now >= C.Deadline) {
        // A client that started a request and did not finish it is told
        // so; an idle one is just closed.
        if (!C.Draining && C.Pos < C.In.size())
          SendBestEffort(C.Fd, "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\n"
                               "Content-Length: 0\r\n\r\n");
        Close(C);
      } else {
        Still.push_back(std::move(C));
      }
    }
    // A TConn does not close its socket when destroyed, so dropping the old list leaves the
    // connections moved elsewhere open.
    Pending = std::move(Still);
    if (Fds[0].revents)
      Accept(Pending);
  }

  // Also needed when the loop ended through a poll error and not through Stop.
  FStopping = true;
  FReady.notify_all();
  // Workers may still put connections into FReturned, so they are joined first; after that the
  // containers are used without the lock.
  for (std::thread& T : FWorkers)
    T.join();
  FWorkers.clear();
  for (TConn& C : Pending)
    Close(C);
  for (TConn& C : FQueue)
    Close(C);
  for (TConn& C : FReturned)
    Close(C);
  FQueue.clear();
  FReturned.clear();
}

void TMobServer::Accept(std::vector<TConn>& Pending) {
  for (;;) {
    const int Fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (Fd < 0)
      return; // EAGAIN, or a connection that went away before it was taken
    // A connection refused here was not counted in FOpen, so it is closed with close and not with
    // Close, which would count it down.
    if (FOpen >= FLimits.MaxConnections) {
      SendBestEffort(Fd, "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\n"
                         "Content-Length: 0\r\n\r\n");
      close(Fd);
      continue;
    }
    // Answers go out at once, not held back for the client's delayed
    // acknowledgement of the headers sent before them.
    const int Yes = 1;
    setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &Yes, sizeof Yes);
    ++FOpen;
    TConn C;
    C.Fd = Fd;
    C.Deadline = TClock::now() + FLimits.RequestDeadline;
    Pending.push_back(std::move(C));
  }
}

// Reads until the socket is empty or the head is whole. Leaving the loop on EAGAIN or EINTR keeps
// the connection, and poll reports it again when there is more.
bool TMobServer::Receive(TConn& C) {
  char Buf[4096];
  for (;;) {
    const ssize_t N = recv(C.Fd, Buf, sizeof Buf, 0);
    if (N == 0)
      return false;
    if (N < 0)
      return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (C.Draining) {
      C.Pos += static_cast<size_t>(N); // counts what was dropped
      if (C.Pos > DrainBytes)
        return false;
      continue;
    }
    C.In.append(Buf, static_cast<size_t>(N));
    // Only an unfinished head is refused: with the default limit of 16384, that happens once 16385
    // or more bytes are in without a blank line.
    if (C.In.size() - C.Pos > FLimits.MaxHeadBytes && !HeadComplete(C.In, C.Pos)) {
      SendBestEffort(C.Fd, "HTTP/1.1 431 Request Header Fields Too Large\r\n"
                           "Connection: close\r\nContent-Length: 0\r\n\r\n");
      return false;
    }
    if (HeadComplete(C.In, C.Pos))
      return true;
  }
}

void TMobServer::Dispatch(TConn&& C) {
  {
    const std::lock_guard Lock(FMutex);
    FQueue.push_back(std::move(C));
  }
  FReady.notify_one();
}

void TMobServer::WorkerLoop() {
  for (;;) {
    TConn C;
    {
      std::unique_lock Lock(FMutex);
      FReady.wait(Lock, [this] { return FStopping || !FQueue.empty(); });
      // Checked before the queue, so requests still waiting at the stop are not answered; Run
      // closes them.
      if (FStopping)
        return;
      C = std::move(FQueue.front());
      FQueue.pop_front();
    }
    // Runs without the lock, so a slow answer does not hold up the other workers or the reception
    // thread.
    Serve(C);
  }
}

void TMobServer::Serve(TConn& C) {
  TStream Stream(C, FLimits.WriteDeadline);
  const bool Last = ++C.Served >= keep_alive_max_count_;
  bool Closed = false;
  bool Refused = false;
  const bool Ok = process_request(Stream, Last, Closed, [&Closed, &Refused](httplib::Request& Req) {
    if (Refusal(Req)) {
      // Its body, if any, is not read: the connection cannot carry
      // another request.
      Refused = Closed = true;
      // set_header adds to the headers already there, so the client's own value has to go first
      // for "close" to be the one found.
      Req.headers.erase("Connection");
      Req.set_header("Connection", "close");
    }
  });
  if (Refused && Ok) {
    // Ends the answer for the client while the socket can still be read, which the draining needs.
    shutdown(C.Fd, SHUT_WR);
    C.In.clear();
    // From here on Pos counts the dropped bytes, see Receive.
    C.Pos = 0;
    C.Draining = true;
    C.Deadline = TClock::now() + DrainTime;
    GiveBack(std::move(C));
    return;
  }
  if (!Ok || Closed || Last || FStopping) {
    Close(C);
    return;
  }
  // Keeps what arrived behind the answered request: with 170 bytes in and Pos at 80, the last 90
  // start the next one.
  C.In.erase(0, C.Pos);
  C.Pos = 0;
  C.Deadline = TClock::now() + FLimits.RequestDeadline;
  GiveBack(std::move(C));
}

void TMobServer::GiveBack(TConn&& C) {
  {
    const std::lock_guard Lock(FMutex);
    FReturned.push_back(std::move(C));
  }
  // Comes after the insertion, so that Run finds the connection when it wakes; otherwise poll
  // could sleep on without watching it.
  Wake();
}

void TMobServer::Close(TConn& C) {
  if (C.Fd < 0)
    return;
  close(C.Fd);
  // Makes a second call do nothing, so FOpen goes down once for each connection.
  C.Fd = -1;
  --FOpen;
}

} // namespace kelvo
