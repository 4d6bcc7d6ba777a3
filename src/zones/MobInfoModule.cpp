/*
 * Fetches a table from the mob service on a worker thread while the calling thread runs OnWait.
 * The worker gets the answer through Request and has TransformToRows make rows of it. The calling
 * thread joins the worker before it touches the result, then replaces the table's rows and finally
 * writes the cache file. FCancel is the one flag both sides use to stop early.
 */
#include "zones/MobInfoModule.h"

#include "common/IniFile.h"
#include "common/KelvoError.h"
#include "common/Text.h"
#include "zones/MobCache.h"
#include "zones/MobUrl.h"
#include "zones/MobXml.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace kelvo {

namespace {

// A host name, an IPv4 address or a bracketed IPv6 one, with an optional
// port: nothing that could add a path, user or query to the URL.
bool IsPlainHost(const std::string& Host) {
  if (Host.empty())
    return false;
  for (const char Ch : Host) {
    const bool Ok = (Ch >= 'A' && Ch <= 'Z') || (Ch >= 'a' && Ch <= 'z') ||
                    (Ch >= '0' && Ch <= '9') || Ch == '-' || Ch == '.' || Ch == ':' || Ch == '[' ||
                    Ch == ']';
    if (!Ok)
      return false;
  }
  return true;
}

// Other 3xx answers, such as 304, end in the HTTP status error in Request.
bool IsRedirection(int Status) {
  return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308;
}

} // namespace

TdmdMobInfo::TdmdMobInfo(THttp& Http, const std::string& SettingsFile)
    : dsRealms(MakeRealmsTable()), dsZones(MakeZonesTable()), dsMobs(MakeMobsTable()), FHttp(Http) {
  DataModuleCreate(SettingsFile);
}

void TdmdMobInfo::DataModuleCreate(const std::string& SettingsFile) {
  // Ends in "?" because Request appends the query directly.
  ScriptPath = "/daoc/mobs.php?";
  CacheDir = "cache";
  const TIniFile Ini(SettingsFile);
  Host = Ini.ReadString("MobInfo", "Host", DefaultHost);
  TimeoutSeconds = Ini.ReadInteger("MobInfo", "TimeoutSeconds", DefaultTimeoutSeconds);
  // 0 or -5 becomes 15 and 5000 becomes 3600. At that maximum the milliseconds in Request are
  // 3,600,000, well within 32 bits.
  if (TimeoutSeconds < 1)
    TimeoutSeconds = DefaultTimeoutSeconds;
  if (TimeoutSeconds > MaxTimeoutSeconds)
    TimeoutSeconds = MaxTimeoutSeconds;
}

void TdmdMobInfo::SetCacheDir(const std::string& Dir) {
  CacheDir = Dir;
  if (CacheDir.empty() || CacheDir.back() != '/')
    CacheDir += '/';
  std::error_code Ec;
  if (std::filesystem::is_directory(CacheDir, Ec))
    return;
  // Ec is tested before the second is_directory call overwrites it.
  std::filesystem::create_directories(CacheDir, Ec);
  if (Ec || !std::filesystem::is_directory(CacheDir, Ec))
    throw KelvoError("Can not create XML cache directory:\r" + CacheDir);
}

std::string TdmdMobInfo::Request(const std::string& Query) {
  const std::string What = "Mob service " + Host;
  // Checked at each request, since Host is a public field that can change after construction.
  if (!IsPlainHost(Host))
    throw KelvoError("Mob service host \"" + Host + "\" is not a host name with an optional port");
  const std::string Origin = "http://" + Host;
  std::string Url = Origin + ScriptPath + Query;
  const THttp::THeaders Headers = {{"Accept", "text/xml"},
                                   {"User-Agent", "Mozilla/3.0 (compatible; Kelvo)"}};
  // The time-out bounds each request, so the window waits at most that long
  // per redirection, never for good.
  const auto TimeoutMs = static_cast<uint32_t>(TimeoutSeconds) * 1000u;
  // Redirections counts those already followed: with a maximum of 5, up to six requests are sent,
  // and a redirection in the sixth answer throws.
  for (int Redirections = 0;; ++Redirections) {
    const THttpResponse R = FHttp.Get(Url, Headers, TimeoutMs, &FCancel);
    // Tested before Error, so that a cancel ends as TMobCancelled even if an error text comes with
    // it.
    if (R.Cancelled)
      throw TMobCancelled();
    if (!R.Error.empty())
      throw KelvoError(What + ": " + R.Error);
    if (R.Status >= 200 && R.Status < 300)
      return R.Body;
    if (!IsRedirection(R.Status) || R.Location.empty())
      throw KelvoError(What + " answered with HTTP status " + std::to_string(R.Status));
    // Only within the host: another host was not chosen by the user.
    const std::string L = FoldCase(R.Location), O = FoldCase(Origin);
    const bool SameHost = L.compare(0, O.size(), O) == 0 &&
                          (L.size() == O.size() || L[O.size()] == '/' || L[O.size()] == '?');
    if (!SameHost)
      throw KelvoError(What + " redirected to another host: " + R.Location);
    if (Redirections == MaxRedirections)
      throw KelvoError(What + " redirected more than " + std::to_string(MaxRedirections) +
                       " times");
    // The unfolded location is used, as paths and queries may depend on letter case. It replaces
    // the whole URL, so the old query is not added again.
    Url = R.Location;
  }
}

void TdmdMobInfo::Cancel() {
  FCancel = true;
}

void TdmdMobInfo::Fetch(TMobTable& Table, const std::string& Query, const std::string& XsltFile,
                        const std::string& CacheFile) {
  // Thrown before End exists, so the refused call does not clear the flag of the fetch still
  // running.
  if (FFetching)
    throw KelvoError("A request to mob service " + Host + " is already running");
  FFetching = true;
  // Clears the flag on every way out, including the exceptions below.
  struct TEnd {
    bool& Fetching;
    ~TEnd() { Fetching = false; }
  } const End{FFetching};
  // Must come before the worker starts: it drops a cancel left from earlier, and later it could
  // wipe out a new one.
  FCancel = false;

  // The other thread reads the store's settings and the table's fields, which
  // nothing changes while the fetch runs, and hands back rows or an error.
  std::vector<TMobRow> Rows;
  std::exception_ptr Failure;
  std::atomic<bool> Done = false;
  std::thread Worker([&] {
    try {
      const std::string Body = Request(Query);
      const TAnswerLimits Limits{&FCancel, std::chrono::seconds(TimeoutSeconds)};
      Rows = TransformToRows(Body, Host, XsltFile, Table, Limits);
    } catch (...) {
      // An exception leaving a thread's function would terminate the program, so it is carried
      // over to the calling thread.
      Failure = std::current_exception();
    }
    // Set last, after Rows or Failure is written, on success and failure alike; otherwise OnWait
    // might never return.
    Done = true;
  });
  try {
    if (OnWait)
      OnWait([&Done] { return Done.load(); });
  } catch (...) {
    // The worker uses this function's locals, and destroying a joinable std::thread terminates the
    // program, so it must be joined before the exception goes on. Cancelling first keeps that join
    // short.
    FCancel = true;
    Worker.join();
    throw;
  }
  Worker.join();
  // Thrown before Replace, which leaves both the table and the cache file as they were.
  if (Failure)
    std::rethrow_exception(Failure);
  Table.Replace(std::move(Rows));
  // Without SetCacheDir the folder name lacks its separator; the file still
  // belongs inside it, not beside it.
  const bool HasSeparator = !CacheDir.empty() && CacheDir.back() == '/';
  SaveTable(Table, CacheDir + (HasSeparator ? "" : "/") + CacheFile);
}

// Does not create the cache folder, unlike SearchMobs.
void TdmdMobInfo::FetchRealms() {
  Fetch(dsRealms, "a=realms&f=xml", TransformDir + "realms_todp.xtr", "realms.xml");
}

void TdmdMobInfo::FetchZones() {
  Fetch(dsZones, "a=zones&f=xml", TransformDir + "zones_todp.xtr", "zones.xml");
}

void TdmdMobInfo::SearchMobs(const std::string& Name) {
  SetCacheDir(CacheDir);
  // The name is encoded because it becomes part of the query.
  Fetch(dsMobs, "f=xml&m=" + Encode(Name), TransformDir + "mobs_todp.xtr", "mobs.xml");
}

// Value throws std::out_of_range for a row past the end.
std::string TdmdMobInfo::dsMobsnameandtypeGetText(size_t Row) const {
  const std::string& Name = dsMobs.Value(Row, "name");
  const std::string& Type = dsMobs.Value(Row, "typetag");
  return Type.empty() ? Name : Name + "\t[" + Type + "]";
}

} // namespace kelvo
