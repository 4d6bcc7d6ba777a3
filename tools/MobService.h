#pragma once
// The answers of kelvo-mobservice: the realm and zone lists and mob searches
// from three XML files read once at start. Only the query path of the mob
// service is served; it reads no file after start.
#include <libxml/tree.h>

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace kelvo {

class TMobServiceData final {
public:
  // Reads realms.xml, zones.xml and mobs.xml from Dir. Throws
  // std::runtime_error naming the file when one is missing or not XML.
  explicit TMobServiceData(const std::string& Dir);
  ~TMobServiceData();
  TMobServiceData(const TMobServiceData&) = delete;
  TMobServiceData& operator=(const TMobServiceData&) = delete;

  std::string Realms() const;
  std::string Zones() const;
  // The mobs whose name contains Name (Latin-1), letter case aside (ASCII);
  // an empty name finds them all.
  std::string SearchMobs(const std::string& Name) const;

private:
  struct TDocFree {
    void operator()(xmlDoc* D) const { xmlFreeDoc(D); }
  };
  using TDoc = std::unique_ptr<xmlDoc, TDocFree>;
  TDoc FRealms, FZones, FMobs;
};

// GET /daoc/mobs.php with "a=realms&f=xml", "a=zones&f=xml" or "f=xml&m=NAME";
// any other query gets status 400, any other path 404.
void AddMobServiceRoutes(httplib::Server& Server, const TMobServiceData& Data);

} // namespace kelvo
