#pragma once
// TdmdMobInfo: the mob information store. It lives as long as the
// application and is made after the main window, so nothing the window does
// while it is being created may use it. Its tables and web requests come
// with the map page's mob search.
namespace kelvo {

class TdmdMobInfo final {
public:
  TdmdMobInfo();
  TdmdMobInfo(const TdmdMobInfo&) = delete;
  TdmdMobInfo& operator=(const TdmdMobInfo&) = delete;
};

} // namespace kelvo
