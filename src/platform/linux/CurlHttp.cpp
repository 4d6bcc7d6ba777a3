#include "platform/linux/CurlHttp.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace kelvo {

namespace {

struct TBody {
  std::string Text;
  bool TooLarge = false;
};

size_t Append(char* Data, size_t Size, size_t Count, void* User) {
  auto* Body = static_cast<TBody*>(User);
  const size_t N = Size * Count;
  if (Body->Text.size() + N > TCurlHttp::MaxBody) {
    Body->TooLarge = true;
    return 0; // ends the transfer with a write error
  }
  Body->Text.append(Data, N);
  return N;
}

} // namespace

TCurlHttp::TCurlHttp() {
  // Once per program, before any request and while no other thread uses curl.
  static std::once_flag Once;
  std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

THttpResponse TCurlHttp::Get(const std::string& Url, const THeaders& Headers, uint32_t TimeoutMs,
                             const std::atomic<bool>* Cancel) {
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> Curl(curl_easy_init(),
                                                                 curl_easy_cleanup);
  const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> Multi(curl_multi_init(),
                                                                    curl_multi_cleanup);
  if (!Curl || !Multi)
    return {"Cannot start an HTTP request", 0, "", ""};
  curl_slist* List = nullptr;
  for (const auto& [Name, Value] : Headers)
    List = curl_slist_append(List, (Name + ": " + Value).c_str());
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> HeaderList(List,
                                                                               curl_slist_free_all);
  TBody Body;
  char Error[CURL_ERROR_SIZE] = "";
  CURL* C = Curl.get();
  curl_easy_setopt(C, CURLOPT_URL, Url.c_str());
  curl_easy_setopt(C, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(C, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(C, CURLOPT_HTTPHEADER, HeaderList.get());
  // An empty proxy overrides the environment's.
  curl_easy_setopt(C, CURLOPT_PROXY, "");
  curl_easy_setopt(C, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(C, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(C, CURLOPT_TIMEOUT_MS, static_cast<long>(TimeoutMs));
  // Time-outs without signals: the program has other threads.
  curl_easy_setopt(C, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(C, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(C, CURLOPT_WRITEDATA, &Body);
  curl_easy_setopt(C, CURLOPT_ERRORBUFFER, Error);

  // The multi interface, so that a cancel ends a request that waits on a
  // silent server within CancelPollMs (the easy one looks at its progress
  // callback only about once a second then).
  curl_multi_add_handle(Multi.get(), C);
  CURLcode Code = CURLE_OK;
  bool Cancelled = false;
  for (int Running = 1; Running;) {
    if (Cancel && Cancel->load()) {
      Cancelled = true;
      break;
    }
    const CURLMcode M = curl_multi_perform(Multi.get(), &Running);
    if (M == CURLM_OK && Running)
      curl_multi_poll(Multi.get(), nullptr, 0, CancelPollMs, nullptr);
    if (M != CURLM_OK) {
      Code = CURLE_FAILED_INIT;
      std::snprintf(Error, sizeof Error, "%s", curl_multi_strerror(M));
      break;
    }
  }
  int Left = 0;
  while (const CURLMsg* Msg = curl_multi_info_read(Multi.get(), &Left))
    if (Msg->msg == CURLMSG_DONE && Msg->easy_handle == C)
      Code = Msg->data.result;
  curl_multi_remove_handle(Multi.get(), C);

  if (Cancelled) {
    THttpResponse R{"The request was cancelled", 0, "", ""};
    R.Cancelled = true;
    return R;
  }
  if (Body.TooLarge)
    return {"The response of " + Url + " is larger than " + std::to_string(MaxBody >> 20) + " MB",
            0, "", ""};
  if (Code != CURLE_OK)
    return {Error[0] ? std::string(Error) : std::string(curl_easy_strerror(Code)), 0, "", ""};
  long Status = 0;
  curl_easy_getinfo(C, CURLINFO_RESPONSE_CODE, &Status);
  // curl resolves a relative Location against the request's URL.
  char* Redirect = nullptr;
  curl_easy_getinfo(C, CURLINFO_REDIRECT_URL, &Redirect);
  return {"", static_cast<int>(Status), std::move(Body.Text), Redirect ? Redirect : ""};
}

} // namespace kelvo
