#pragma once
// Plain HTTP GET requests (the mob information service). No proxy is used,
// whatever the environment says, and redirections are not followed (the
// caller decides where it may be sent).
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {

struct THttpResponse {
  // Empty when a response came (whatever its status); else why none came:
  // no connection, a time-out, a malformed URL...
  std::string Error;
  int Status = 0; // the HTTP status code of the response
  std::string Body;
  // Of a redirection: where it leads, as an absolute URL; else empty.
  std::string Location;
  // The request was ended by its cancel flag (Error says so too).
  bool Cancelled = false;
};

class THttp {
public:
  using THeaders = std::vector<std::pair<std::string, std::string>>;
  virtual ~THttp() = default;
  // Blocks until the response came, TimeoutMs passed (0: no time limit) or
  // *Cancel became true (checked at least every 50 ms; may be null). Cancel
  // is set from another thread and must outlive the call.
  virtual THttpResponse Get(const std::string& Url, const THeaders& Headers, uint32_t TimeoutMs,
                            const std::atomic<bool>* Cancel) = 0;
};

} // namespace kelvo
