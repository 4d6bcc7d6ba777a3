#pragma once
// TdmdMobInfo: the mob information store. It holds the realms, zones and
// mobs tables, fills them from the mob service's XML answers through the
// transformation files in xmldata/, and writes every fetched table to the
// cache folder. It lives as long as the application and is made after the
// main window, so nothing the window does while it is being created may use
// it. A fetch blocks the caller until it has ended; meanwhile the request and
// the reading of the answer run on a thread of their own, and the caller's
// thread runs OnWait, from where Cancel can end the fetch at once.
#include "platform/Http.h"
#include "zones/MobCancel.h"
#include "zones/MobTables.h"

#include <atomic>
#include <functional>
#include <string>

namespace kelvo {

class TdmdMobInfo final {
public:
  // Where kelvo-mobservice listens by default.
  static constexpr const char* DefaultHost = "127.0.0.1:8642";
  static constexpr int DefaultTimeoutSeconds = 15;
  static constexpr int MaxTimeoutSeconds = 3600;
  // Redirections within the service's host followed for one request.
  static constexpr int MaxRedirections = 5;

  // Reads [MobInfo] Host and TimeoutSeconds from the settings file (a value
  // below 1 second gives the default, one above MaxTimeoutSeconds that
  // maximum). Http must outlive the store and serve requests from another
  // thread.
  TdmdMobInfo(THttp& Http, const std::string& SettingsFile);
  TdmdMobInfo(const TdmdMobInfo&) = delete;
  TdmdMobInfo& operator=(const TdmdMobInfo&) = delete;

  std::string Host; // "name" or "name:port" of the mob service
  std::string ScriptPath;
  std::string CacheDir; // relative to the working directory unless absolute
  // The transformation files' folder, with "/" at its end; relative to the
  // working directory unless absolute.
  std::string TransformDir = "xmldata/";
  // Bounds the request (per redirection), and again the reading of its answer.
  int TimeoutSeconds = DefaultTimeoutSeconds;

  // Runs on the fetching thread while a fetch waits for its other thread;
  // it must return once Finished() is true, and should keep the caller's
  // events going. Empty: the fetching thread just waits.
  std::function<void(const std::function<bool()>& Finished)> OnWait;
  // Ends the running fetch (from any thread, or from OnWait): its request
  // stops at once, and the fetch throws TMobCancelled with its table and
  // cache file as they were. Without a running fetch it does nothing.
  void Cancel();

  TMobTable dsRealms;
  TMobTable dsZones;
  TMobTable dsMobs;

  // CacheDir := Dir with "/" appended when missing; creates the folder and
  // its parents. Throws KelvoError("Can not create XML cache directory:\r" +
  // CacheDir) when it cannot.
  void SetCacheDir(const std::string& Dir);

  // Each replaces its table with the service's answer, then writes the table
  // to CacheDir. A failed request, an answer that is no mob data (see
  // TransformToRows), a missing or broken transformation file or a cancel
  // throw KelvoError and keep the table's rows and the cache file; a cache
  // file that cannot be written throws after the table took the new rows.
  // Errors about the service or its answer name the host. One fetch at a
  // time: another one started from OnWait fails.
  void FetchRealms();
  void FetchZones();
  // Runs SetCacheDir(CacheDir) first (its error comes before any request).
  void SearchMobs(const std::string& Name);

  // The mob's name, then a tab and its typetag in brackets when it has one.
  // REQUIRES: Row < dsMobs.RecordCount().
  std::string dsMobsnameandtypeGetText(size_t Row) const;

private:
  void DataModuleCreate(const std::string& SettingsFile);
  // The body of a 2xx answer to Query, following same-host redirections.
  std::string Request(const std::string& Query);
  void Fetch(TMobTable& Table, const std::string& Query, const std::string& XsltFile,
             const std::string& CacheFile);

  THttp& FHttp;
  std::atomic<bool> FCancel = false;
  bool FFetching = false;
};

} // namespace kelvo
