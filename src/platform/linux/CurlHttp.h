#pragma once
#include "platform/Http.h"

namespace kelvo {

// HTTP through libcurl. Only http and https URLs are fetched; no proxy is
// used whatever http_proxy and its kin say, redirections are returned as
// they come, and a body over MaxBody bytes is refused rather than held. One
// object serves requests from any thread, one request per thread at a time.
class TCurlHttp final : public THttp {
public:
  static constexpr size_t MaxBody = size_t(64) << 20;
  // How often a request that waits on the network looks at its cancel flag.
  static constexpr int CancelPollMs = 20;

  TCurlHttp();
  THttpResponse Get(const std::string& Url, const THeaders& Headers, uint32_t TimeoutMs,
                    const std::atomic<bool>* Cancel) override;
};

} // namespace kelvo
