#pragma once
#include "platform/Http.h"

namespace kelvo {

// HTTP through libcurl. Only http and https URLs are fetched; no proxy is
// used whatever http_proxy and its kin say, redirections are returned as
// they come, and a body over MaxBody bytes is refused rather than held.
class TCurlHttp final : public THttp {
public:
  static constexpr size_t MaxBody = size_t(64) << 20;

  TCurlHttp();
  THttpResponse Get(const std::string& Url, const THeaders& Headers, uint32_t TimeoutMs) override;
};

} // namespace kelvo
