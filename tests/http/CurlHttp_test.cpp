/*
 * Checks the HTTP client over real sockets on the loopback address, without an outside network. A
 * small server object answers one connection on a thread of its own: its constructor returns with
 * the port already listening, and its destructor waits for the thread, so the client must have let
 * go of the connection by then. The tests look at both ends, at what the client reports and at the
 * request the server got.
 */
#include "platform/linux/CurlHttp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace kelvo {
namespace {

// A one-request HTTP server on a free local port: it keeps the request it
// got and sends the response it was given (or, with Silent, nothing).
class TOneShotServer final {
public:
  explicit TOneShotServer(std::string Response, bool Silent = false)
      : FResponse(std::move(Response)), FSilent(Silent) {
    FListen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one and getsockname reads it back for Url.
    // listen comes before the thread starts, so a client can connect even before accept runs.
    bind(FListen, reinterpret_cast<sockaddr*>(&A), sizeof A);
    socklen_t Len = sizeof A;
    getsockname(FListen, reinterpret_cast<sockaddr*>(&A), &Len);
    Port = ntohs(A.sin_port);
    listen(FListen, 1);
    FThread = std::thread([this] { Serve(); });
  }
  ~TOneShotServer() {
    // On Linux this wakes an accept that no client ever reached. The socket is closed only after
    // the join, so the thread does not use a closed descriptor.
    shutdown(FListen, SHUT_RDWR);
    FThread.join();
    close(FListen);
  }
  std::string Url(const std::string& Path = "/daoc/mobs.php?realms") const {
    return "http://127.0.0.1:" + std::to_string(Port) + Path;
  }

  int Port = 0;
  // Filled before the response goes out, so a test may read it once Get has returned with that
  // response.
  std::string Request;

private:
  void Serve() {
    const int C = accept(FListen, nullptr, nullptr);
    if (C < 0)
      return;
    char Buf[4096];
    // The blank line ends a GET, which has no body here. The search covers all that has come so
    // far, as the four bytes may be split over two reads.
    while (Request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t N = read(C, Buf, sizeof Buf);
      if (N <= 0)
        break;
      Request.append(Buf, static_cast<size_t>(N));
    }
    if (FSilent) {
      // Holds the connection open until the client gives up.
      while (read(C, Buf, sizeof Buf) > 0) {
      }
    } else {
      (void)!write(C, FResponse.data(), FResponse.size());
    }
    // The responses carry no Content-Length, so closing the connection is what tells the client
    // that the body is complete.
    close(C);
  }

  std::string FResponse;
  bool FSilent;
  int FListen = -1;
  std::thread FThread;
};

TEST(CurlHttp, SendsTheHeadersAndGivesStatusAndBody) {
  TOneShotServer Server("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<realms/>");
  TCurlHttp Http;
  const THttpResponse R = Http.Get(
      Server.Url(), {{"Accept", "text/xml"}, {"User-Agent", "Mozilla/3.0 (compatible; Kelvo)"}},
      10000, nullptr);
  EXPECT_EQ(R.Error, "");
  EXPECT_EQ(R.Status, 200);
  EXPECT_EQ(R.Body, "<realms/>");
  EXPECT_EQ(Server.Request.rfind("GET /daoc/mobs.php?realms HTTP/1.1\r\n", 0), 0u)
      << Server.Request;
  EXPECT_NE(Server.Request.find("\r\nAccept: text/xml\r\n"), std::string::npos);
  EXPECT_NE(Server.Request.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Kelvo)\r\n"),
            std::string::npos);
}

TEST(CurlHttp, ErrorStatusesAndRedirectionsComeBackAsTheyAre) {
  {
    TOneShotServer Server("HTTP/1.0 404 Not Found\r\n\r\nnone here");
    const THttpResponse R = TCurlHttp().Get(Server.Url(), {}, 10000, nullptr);
    EXPECT_EQ(R.Error, "");
    EXPECT_EQ(R.Status, 404);
    EXPECT_EQ(R.Body, "none here");
  }
  {
    // The target is another port, where this server does not listen; a client that followed it
    // could not bring back the 302 and its Location.
    TOneShotServer Server("HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\n\r\n");
    const THttpResponse R = TCurlHttp().Get(Server.Url(), {}, 10000, nullptr);
    EXPECT_EQ(R.Error, "");
    EXPECT_EQ(R.Status, 302);
    EXPECT_EQ(R.Location, "http://127.0.0.1:1/elsewhere");
  }
  {
    TOneShotServer Server("HTTP/1.0 301 Moved\r\nLocation: /daoc/other.php?a=1\r\n\r\n");
    const THttpResponse R = TCurlHttp().Get(Server.Url(), {}, 10000, nullptr);
    EXPECT_EQ(R.Status, 301);
    EXPECT_EQ(R.Location, Server.Url("/daoc/other.php?a=1")) << "relative, resolved";
  }
}

TEST(CurlHttp, NoProxyIsUsedWhateverTheEnvironmentSays) {
  TOneShotServer Server("HTTP/1.0 200 OK\r\n\r\ndirect");
  // A proxy that does not exist: a request through it would fail.
  setenv("http_proxy", "http://127.0.0.1:1", 1);
  setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
  setenv("ALL_PROXY", "http://127.0.0.1:1", 1);
  const THttpResponse R = TCurlHttp().Get(Server.Url(), {}, 10000, nullptr);
  // Cleared before the checks, so the tests that follow do not run with these settings.
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  unsetenv("ALL_PROXY");
  EXPECT_EQ(R.Error, "");
  EXPECT_EQ(R.Body, "direct");
  // A proxy would be sent the whole URL after GET, a server only the path.
  EXPECT_EQ(Server.Request.rfind("GET /daoc/", 0), 0u) << "sent as to a proxy: " << Server.Request;
}

TEST(CurlHttp, FailuresGiveAnErrorText) {
  TCurlHttp Http;
  // Nothing listens on a port just closed.
  int Port;
  {
    TOneShotServer Gone("");
    Port = Gone.Port;
    const int C = socket(AF_INET, SOCK_STREAM, 0); // lets the server's accept return
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(static_cast<uint16_t>(Port));
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(C, reinterpret_cast<sockaddr*>(&A), sizeof A);
    (void)!write(C, "\r\n\r\n", 4);
    close(C);
  }
  THttpResponse R = Http.Get("http://127.0.0.1:" + std::to_string(Port) + "/", {}, 10000, nullptr);
  EXPECT_NE(R.Error, "");
  EXPECT_EQ(R.Status, 0);

  // Only web addresses are fetched: not a file, whatever the service answers.
  R = Http.Get("file:///etc/passwd", {}, 10000, nullptr);
  EXPECT_NE(R.Error, "");
  EXPECT_EQ(R.Body, "");

  TOneShotServer Silent("", true);
  // The 300 ms limit has to end this request. The client's leaving then ends the server's read
  // loop, which its destructor waits for.
  R = Http.Get(Silent.Url(), {}, 300, nullptr);
  EXPECT_NE(R.Error, "");
  EXPECT_EQ(R.Status, 0);
}

// A request to a server that never answers ends when its cancel flag is set
// from another thread, long before its time-out.
TEST(CurlHttp, ACancelEndsARequestThatWaits) {
  TOneShotServer Silent("", true);
  std::atomic<bool> Cancel = false;
  std::thread Canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Cancel = true;
  });
  // The flag goes up after about 100 ms against a limit of 120000 ms, and Cancelled tells this end
  // from a time-out.
  const THttpResponse R = TCurlHttp().Get(Silent.Url(), {}, 120000, &Cancel);
  Canceller.join();
  EXPECT_TRUE(R.Cancelled) << R.Error;
  EXPECT_EQ(R.Error, "The request was cancelled");
  EXPECT_EQ(R.Status, 0);
}

} // namespace
} // namespace kelvo
