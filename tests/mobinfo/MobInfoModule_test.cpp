// The store against real HTTP servers on the loopback interface: the mob
// service's own answers, and servers that misbehave in one way each. Every
// test runs in a fresh working folder holding a copy of the shipped
// transformation files, as the program finds them.
#include "zones/MobInfoModule.h"

#include "MobService.h"
#include "common/KelvoError.h"
#include "platform/linux/CurlHttp.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// A server on a free port of 127.0.0.1, set up by the caller, listening on a
// thread of its own while the object lives.
class TTestServer final {
public:
  // Setup runs before the port is bound, so the routes are in place before a request can arrive.
  // The handlers run on the server's threads, so whatever they capture by reference must outlive
  // this object.
  explicit TTestServer(const std::function<void(httplib::Server&)>& Setup) {
    Setup(FServer);
    // Binding happens on the calling thread and listening on the other, so Port is final before
    // the thread starts and a test can use it at once.
    Port = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
    // The constructor returns only when the listen loop runs. Otherwise an object that is
    // destroyed at once could call stop() before there is a loop to stop, and the join could wait
    // forever.
    while (!FServer.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~TTestServer() {
    // stop() makes listen_after_bind return, which the join depends on; destroying a thread that
    // is still joinable would end the whole program.
    FServer.stop();
    FThread.join();
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(Port); }

  int Port = 0;

private:
  httplib::Server FServer;
  std::thread FThread;
};

// Binary mode keeps each byte as written. A missing file gives an empty string and no exception,
// so a search for expected text in it fails in the check itself.
std::string ReadAll(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Replaces an existing file. The temporary stream closes at the end of the statement, so the text
// is on file before the next statement runs. The folder must exist already.
void WriteAll(const fs::path& P, const std::string& Text) {
  std::ofstream(P, std::ios::binary) << Text;
}

// Turns a KelvoError into its text so that a test can compare it. When F returns normally, the
// result is a text that matches no expected error; exceptions of other types pass through and fail
// the test.
std::string ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const KelvoError& E) {
    return E.what();
  }
  return "(no error)";
}

// Moves the whole process into a temporary folder, which is why the tests can use relative paths
// such as cache/realms.xml. Two of these tests can't run at the same time in one process.
class MobStore : public ::testing::Test {
protected:
  void SetUp() override {
    FOldDir = fs::current_path();
    // mkdtemp writes the name it chose over the X characters, so this has to be a writable array,
    // not a pointer to the literal.
    char Template[] = "/tmp/kelvo-mobinfo-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    FDir = Template;
    // Without the recursive option, fs::copy takes the files directly inside xmldata and doesn't
    // descend into folders below it.
    fs::copy(fs::path(KELVO_SOURCE_DIR) / "xmldata", FDir / "xmldata");
    fs::current_path(FDir);
  }
  void TearDown() override {
    // The process must leave the folder before it is removed; otherwise the next SetUp would ask
    // for a current folder that no longer exists.
    fs::current_path(FOldDir);
    fs::remove_all(FDir);
  }

  // A store whose settings name Host.
  std::unique_ptr<TdmdMobInfo> Store(const std::string& Host, int TimeoutSeconds = 15) {
    // Each call rewrites the settings file, so a second store in the same test replaces the
    // settings of the first.
    WriteAll("kelvo.ini", "[MobInfo]\nHost=" + Host +
                              "\nTimeoutSeconds=" + std::to_string(TimeoutSeconds) + "\n");
    return std::make_unique<TdmdMobInfo>(FHttp, "kelvo.ini");
  }

  // A fixture member, so it outlives the stores, which are locals of the test bodies.
  TCurlHttp FHttp;
  fs::path FOldDir, FDir;
};

// The mob service with the bundled data.
std::unique_ptr<TTestServer> MobService(const TMobServiceData& Data) {
  // Returned through a pointer because the server's thread holds the object's address, so the
  // object can't move. Callers declare Data before the server, which keeps it alive until the
  // server has stopped.
  return std::make_unique<TTestServer>(
      [&Data](httplib::Server& S) { AddMobServiceRoutes(S, Data); });
}

TEST_F(MobStore, FillsTheTablesFromTheServiceAndWritesTheCacheFiles) {
  const TMobServiceData Data(std::string(KELVO_SOURCE_DIR) + "/data/mobservice");
  const auto Service = MobService(Data);
  const auto S = Store(Service->Host());
  // A new store already holds 3 realms and 42 zones, as the time-out and redirection tests rely
  // on. Emptying both tables first means the rows compared below can only come from the fetches.
  S->dsRealms.Replace({});
  S->dsZones.Replace({});
  S->SetCacheDir("cache");
  S->FetchRealms();
  S->FetchZones();
  const TMobTable Realms = MakeRealmsTable(), Zones = MakeZonesTable();
  // The two counts are asserted, not just expected, because the loops below index the store's rows
  // by the built-in tables' row numbers.
  ASSERT_EQ(S->dsRealms.RecordCount(), 3u);
  ASSERT_EQ(S->dsZones.RecordCount(), 42u);
  for (size_t I = 0; I < Realms.RecordCount(); ++I)
    EXPECT_EQ(S->dsRealms.Rows()[I].Values, Realms.Rows()[I].Values);
  for (size_t I = 0; I < Zones.RecordCount(); ++I)
    EXPECT_EQ(S->dsZones.Rows()[I].Values, Zones.Rows()[I].Values) << I;
  // The cache holds the transformed rows, not the service's answer: the service sends a realm as
  // an element with a zones attribute and the name as its text, and the row has name and
  // surveyed_zones attributes instead.
  EXPECT_NE(
      ReadAll("cache/realms.xml").find("<ROW id=\"3\" name=\"Hibernia\" surveyed_zones=\"10\"/>"),
      std::string::npos);
  EXPECT_NE(
      ReadAll("cache/zones.xml").find("<ROW id=\"115\" name=\"Odin's Gate\" realm_id=\"2\"/>"),
      std::string::npos);

  // A mob search before the folder exists creates it.
  fs::remove_all("cache");
  // The search ignores case and matches anywhere in a name: GOBLIN finds "goblin" and also a name
  // that starts with "hobgoblin".
  S->SearchMobs("GOBLIN");
  ASSERT_EQ(S->dsMobs.RecordCount(), 5u);
  EXPECT_EQ(S->dsMobsnameandtypeGetText(0), "goblin");
  // The tab and the bracketed type appear only when a mob has a type; row 0 has none and shows its
  // bare name.
  EXPECT_EQ(S->dsMobsnameandtypeGetText(1), "goblin\t[Goblin Chieftain's Guard]");
  EXPECT_EQ(S->dsMobs.Value(4, "name"), "hobgoblin snake-find") << "cut to its 20 characters";
  // Each mob row carries its sightings as nested rows, whose values are texts in the order x, y,
  // level, zone. The cache writes the same four as attributes of ROWmobseen.
  ASSERT_EQ(S->dsMobs.Rows()[1].Nested.size(), 3u);
  EXPECT_EQ(S->dsMobs.Rows()[1].Nested[0].Values,
            (std::vector<std::string>{"23801", "53255", "9", "2"}));
  const std::string Cache = ReadAll("cache/mobs.xml");
  EXPECT_NE(Cache.find("<ROWmobseen x=\"23801\" y=\"53255\" level=\"9\" zone=\"2\"/>"),
            std::string::npos);

  // Latin-1 names and markup characters travel both ways.
  S->SearchMobs("sir g\xE9rald");
  // \xE9 is the single Latin-1 byte for an accented e. The escape ends at the r because r is no
  // hex digit; a following letter from a to f would be read as part of it.
  ASSERT_EQ(S->dsMobs.RecordCount(), 1u);
  EXPECT_EQ(S->dsMobsnameandtypeGetText(0), "Sir G\xE9rald\t[Knight & Guard]");
  // A successful answer without mobs empties the table, unlike a failed search, which leaves the
  // rows alone.
  S->SearchMobs("no such mob");
  EXPECT_EQ(S->dsMobs.RecordCount(), 0u);
}

TEST_F(MobStore, ANameIsOneQueryValueWhateverItHolds) {
  // These are declared before the server because its handler writes to them; the server's
  // destructor joins its thread before they are destroyed. The test reads them only after the
  // search has returned.
  std::string Target, M;
  bool HasOtherParams = false;
  std::string Accept, Agent;
  TTestServer Server([&](httplib::Server& S) {
    S.Get("/daoc/mobs.php", [&](const httplib::Request& Req, httplib::Response& Res) {
      // target is the request line's text, still percent-encoded, while get_param_value gives the
      // decoded value. Checking both shows the exact encoding and that it decodes to the same
      // name.
      Target = Req.target;
      M = Req.get_param_value("m");
      // The two parameters are f and m. An ampersand sent unencoded would split the name and add a
      // third one, co.
      HasOtherParams = Req.params.size() != 2;
      Accept = Req.get_header_value("Accept");
      Agent = Req.get_header_value("User-Agent");
      Res.set_content("<mobs/>", "text/xml");
    });
  });
  const auto S = Store(Server.Host());
  const std::string Name = "Sir G\xE9rald & co=1+2?%#";
  S->SearchMobs(Name);
  // Every byte that isn't plain text is encoded by itself: the space becomes %20 and not a plus
  // sign, the plus becomes %2B, and the accented e becomes %E9, one byte, not the two of UTF-8.
  EXPECT_EQ(Target, "/daoc/mobs.php?f=xml&m=Sir%20G%E9rald%20%26%20co%3D1%2B2%3F%25%23");
  EXPECT_EQ(M, Name);
  EXPECT_FALSE(HasOtherParams);
  EXPECT_EQ(Accept, "text/xml");
  EXPECT_EQ(Agent, "Mozilla/3.0 (compatible; Kelvo)");
}

// Each failure keeps the table's rows and the cache file of the last fetch.
TEST_F(MobStore, FailuresKeepTheRowsAndTheCacheFile) {
  const TMobServiceData Data(std::string(KELVO_SOURCE_DIR) + "/data/mobservice");
  const std::string Realms = Data.Realms();
  // The handler calls whatever this holds when a request comes, so one server can give a good
  // answer first and a bad one next.
  std::function<void(httplib::Response&)> Answer;
  TTestServer Server([&](httplib::Server& S) {
    S.Get("/daoc/mobs.php", [&](const httplib::Request&, httplib::Response& Res) { Answer(Res); });
  });
  int ClosedPort;
  {
    // The server lives only for this block. Its end closes the port, which leaves a number that
    // refuses connections.
    TTestServer Gone([](httplib::Server&) {});
    ClosedPort = Gone.Port;
  }
  // Prepare and Host are applied after the good first fetch, and an empty Host means the test
  // server. Answer is null for the refused connection because no request reaches the handler.
  // Error is only a prefix, since the rest may be wording from a library or the system.
  const struct {
    const char* What;
    std::function<void(httplib::Response&)> Answer;
    std::function<void()> Prepare;
    std::string Host;
    std::string Error; // the start of the error text
  } cases[] = {
      {"connection refused", nullptr, nullptr, "127.0.0.1:" + std::to_string(ClosedPort),
       "Mob service 127.0.0.1:" + std::to_string(ClosedPort) + ": "},
      {"error status",
       [](httplib::Response& R) {
         // The body is a realm list in form, so only the status can be what makes the fetch fail.
         R.status = 500;
         R.set_content("<realms/>", "text/xml");
       },
       nullptr, "", "Mob service " + Server.Host() + " answered with HTTP status 500"},
      {"not XML", [](httplib::Response& R) { R.set_content("realms: Albion", "text/plain"); },
       nullptr, "",
       "Mob service " + Server.Host() + " did not answer with mob data: the answer is not XML ("},
      {"answer of another query",
       [&Data](httplib::Response& R) { R.set_content(Data.Zones(), "text/xml"); }, nullptr, "",
       "Mob service " + Server.Host() +
           " did not answer with mob data: The answer is not a realm list"},
      {"missing transformation",
       [&Realms](httplib::Response& R) { R.set_content(Realms, "text/xml"); },
       [] { fs::remove("xmldata/realms_todp.xtr"); }, "",
       "Can not read the transformation file xmldata/realms_todp.xtr: "},
      {"broken transformation",
       [&Realms](httplib::Response& R) { R.set_content(Realms, "text/xml"); },
       [] { WriteAll("xmldata/realms_todp.xtr", "<xsl:stylesheet version=\"1.0\""); }, "",
       "Can not read the transformation file xmldata/realms_todp.xtr: "},
      {"transformation without rows",
       [&Realms](httplib::Response& R) { R.set_content(Realms, "text/xml"); },
       [] {
         // A valid stylesheet that ignores the answer and writes one row with id and name only.
         // Reading it succeeds, and the failure comes from the row's missing third field.
         WriteAll("xmldata/realms_todp.xtr",
                  "<xsl:stylesheet version=\"1.0\" "
                  "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:template match=\"/\"><rows><row id=\"1\" name=\"x\"/></rows>"
                  "</xsl:template></xsl:stylesheet>");
       },
       "", "The transformed answer has a row without the field surveyed_zones"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Earlier cases delete or overwrite a transformation file. The folder is removed first because
    // fs::copy with its default options fails on files that already exist.
    fs::remove_all("xmldata");
    fs::copy(fs::path(KELVO_SOURCE_DIR) / "xmldata", "xmldata");
    // A first fetch that works, with two realms, then the failing one.
    Answer = [](httplib::Response& R) {
      // Two realms, while a new store starts with three: a count of 2 after the failure shows that
      // the rows are those of this fetch, neither reset nor replaced.
      R.set_content("<realms><realm id=\"1\" zones=\"2\">Albion</realm>"
                    "<realm id=\"2\" zones=\"3\">Midgard</realm></realms>",
                    "text/xml");
    };
    // A new store for each case, so that a changed Host doesn't carry over into the next one.
    const auto S = Store(Server.Host());
    S->SetCacheDir("cache");
    S->FetchRealms();
    const std::string Cached = ReadAll("cache/realms.xml");
    ASSERT_NE(Cached.find("name=\"Midgard\""), std::string::npos);
    Answer = c.Answer;
    if (c.Prepare)
      c.Prepare();
    if (!c.Host.empty())
      S->Host = c.Host;
    const std::string Error = ErrorOf([&] { S->FetchRealms(); });
    // rfind with position 0 can match only at the start of the text, so a result of 0 means that
    // Error begins with the expected text.
    EXPECT_EQ(Error.rfind(c.Error, 0), 0u) << Error;
    ASSERT_EQ(S->dsRealms.RecordCount(), 2u);
    EXPECT_EQ(S->dsRealms.Value(1, "name"), "Midgard");
    EXPECT_EQ(ReadAll("cache/realms.xml"), Cached);
  }
}

TEST_F(MobStore, AnAnswerCannotBringALocalFileIntoTheTables) {
  WriteAll("secret.txt", "SECRET");
  // The entity x refers to the file by its absolute path. Were it expanded, the realm's name would
  // become aSECRET. The test accepts a failed fetch as well as a name without the file's text.
  const std::string Body = "<?xml version=\"1.0\"?><!DOCTYPE realms [<!ENTITY x SYSTEM \"" +
                           (FDir / "secret.txt").string() +
                           "\">]><realms><realm id=\"1\" zones=\"1\">a&x;</realm></realms>";
  TTestServer Server([&](httplib::Server& S) {
    S.Get("/daoc/mobs.php", [&](const httplib::Request&, httplib::Response& Res) {
      Res.set_content(Body, "text/xml");
    });
  });
  const auto S = Store(Server.Host());
  S->SetCacheDir("cache");
  const std::string Error = ErrorOf([&] { S->FetchRealms(); });
  // Looks for SEC and not the full word, so that a value cut to its field's length would still be
  // noticed.
  for (const auto& Row : S->dsRealms.Rows())
    for (const std::string& V : Row.Values)
      EXPECT_EQ(V.find("SEC"), std::string::npos) << V;
  EXPECT_EQ(Error.find("SECRET"), std::string::npos) << Error;
}

TEST_F(MobStore, ACacheFolderThatCannotBeMadeFailsBeforeAnyRequest) {
  int Requests = 0;
  TTestServer Server([&](httplib::Server& S) {
    S.Get("/daoc/mobs.php", [&](const httplib::Request&, httplib::Response& Res) {
      ++Requests;
      Res.set_content("<mobs/>", "text/xml");
    });
  });
  const auto S = Store(Server.Host());
  // A plain file named blocked makes it impossible to create a folder below it.
  WriteAll("blocked", "a file where the folder should be");
  EXPECT_EQ(ErrorOf([&] { S->SetCacheDir("blocked/cache"); }),
            "Can not create XML cache directory:\rblocked/cache/");
  // SetCacheDir stores the path, with a slash added at its end, even when it throws. The search
  // below therefore tries to create the same folder again and fails with the same text.
  EXPECT_EQ(S->CacheDir, "blocked/cache/");
  S->dsMobs.Replace({{{"1", "goblin", ""}, {}}});
  EXPECT_EQ(ErrorOf([&] { S->SearchMobs("goblin"); }),
            "Can not create XML cache directory:\rblocked/cache/");
  EXPECT_EQ(Requests, 0);
  EXPECT_EQ(S->dsMobs.RecordCount(), 1u);
}

TEST_F(MobStore, ACacheFileThatCannotBeWrittenFailsAfterTheTableTookTheNewRows) {
  const TMobServiceData Data(std::string(KELVO_SOURCE_DIR) + "/data/mobservice");
  const auto Service = MobService(Data);
  const auto S = Store(Service->Host());
  // The folder cache can be used, so the search gets past that check and its request; only the
  // writing of mobs.xml fails.
  fs::create_directories("cache/mobs.xml"); // a folder in the file's place
  const std::string Error = ErrorOf([&] { S->SearchMobs("wolf"); });
  EXPECT_EQ(Error.rfind("Can not write cache/mobs.xml: ", 0), 0u) << Error;
  // The rows are replaced before the cache is written, so a failed write reports an error but the
  // new result stays in the table.
  ASSERT_EQ(S->dsMobs.RecordCount(), 3u);
  EXPECT_EQ(S->dsMobs.Value(0, "name"), "wolf pup");
  EXPECT_TRUE(fs::is_directory("cache/mobs.xml"));
  // The one entry is the folder made above.
  EXPECT_EQ(std::distance(fs::directory_iterator("cache"), fs::directory_iterator()), 1)
      << "no temporary file left behind";
}

TEST_F(MobStore, RedirectionsAreFollowedWithinTheHostOnly) {
  TTestServer Server([](httplib::Server& S) {
    S.Get("/daoc/mobs.php", [](const httplib::Request& Req, httplib::Response& Res) {
      // Passes the query on unchanged. Were there no question mark, find would give npos, npos + 1
      // would wrap to 0, and the whole target would be appended.
      Res.set_redirect("/daoc/moved.php?" +
                       std::string(Req.target.substr(Req.target.find('?') + 1)));
    });
    // Three outcomes by query: zones is sent to another address, a mob search is sent back to this
    // same path without end, and the remaining query, realms, gets an answer.
    S.Get("/daoc/moved.php", [](const httplib::Request& Req, httplib::Response& Res) {
      if (Req.get_param_value("a") == "zones")
        Res.set_redirect("http://127.0.0.2:1/daoc/mobs.php?a=zones&f=xml");
      else if (Req.has_param("m"))
        Res.set_redirect("/daoc/moved.php?f=xml&m=again", 307);
      else
        Res.set_content("<realms><realm id=\"2\" zones=\"19\">Midgard</realm></realms>",
                        "text/xml");
    });
  });
  const auto S = Store(Server.Host());
  S->SetCacheDir("cache");
  S->FetchRealms();
  // One row instead of the three the store starts with, so the redirected answer did arrive.
  ASSERT_EQ(S->dsRealms.RecordCount(), 1u);
  EXPECT_EQ(S->dsRealms.Value(0, "name"), "Midgard");
  EXPECT_EQ(ErrorOf([&] { S->FetchZones(); }),
            "Mob service " + Server.Host() +
                " redirected to another host: http://127.0.0.2:1/daoc/mobs.php?a=zones&f=xml");
  EXPECT_EQ(ErrorOf([&] { S->SearchMobs("x"); }),
            "Mob service " + Server.Host() + " redirected more than 5 times");
  // The refused redirection left the zones the store started with.
  EXPECT_EQ(S->dsZones.RecordCount(), 42u);
}

TEST_F(MobStore, AServiceThatDoesNotAnswerFailsAfterTheTimeOut) {
  std::atomic<bool> Release = false;
  TTestServer Server([&](httplib::Server& S) {
    S.Get("/daoc/mobs.php", [&](const httplib::Request&, httplib::Response& Res) {
      // Holds the answer for up to 100 times 50 ms, 5 seconds, well beyond the store's limit of 1
      // second.
      for (int I = 0; I < 100 && !Release; ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Res.set_content("<realms/>", "text/xml");
    });
  });
  const auto S = Store(Server.Host(), 1);
  EXPECT_EQ(S->TimeoutSeconds, 1);
  const std::string Error = ErrorOf([&] { S->FetchRealms(); });
  // Lets the handler return early; the server's destructor would otherwise wait for the rest of
  // the 5 seconds.
  Release = true;
  EXPECT_EQ(Error.rfind("Mob service " + Server.Host() + ": ", 0), 0u) << Error;
  // The first letter is left out so that both "Timed out" and "timed out" match.
  EXPECT_NE(Error.find("imed out"), std::string::npos) << Error;
  EXPECT_EQ(S->dsRealms.RecordCount(), 3u);
}

// What a mob search makes of answers that are no mob data: the error names
// the service and what is wrong, the grid's table and the cache file stay.
TEST_F(MobStore, AnswersThatAreNoMobDataNameTheServiceAndWhatIsWrong) {
  std::string Answer;
  TTestServer Server([&](httplib::Server& S) {
    S.Get("/daoc/mobs.php", [&](const httplib::Request&, httplib::Response& Res) {
      // Each answer, XML or not, is sent as text/html, so the expected errors have to come from
      // the body and not from the content type.
      Res.set_content(Answer, "text/html");
    });
  });
  const std::string What = "Mob service " + Server.Host();
  // A quadratic blow-up: 8,000 references to one 8 KB entity in 64 KB.
  std::string Blowup = "<!DOCTYPE mobs [<!ENTITY a \"" + std::string(8 << 10, 'A') +
                       "\">]><mobs><mob id=\"1\" type=\"\" name=\"";
  // Each pass adds eight references, 24 bytes, and each reference stands for 8192 characters: 24
  // bytes of answer would expand to 64 KB of text.
  while (Blowup.size() < (64 << 10) - 32)
    Blowup += "&a;&a;&a;&a;&a;&a;&a;&a;";
  Blowup += "\"/></mobs>";
  // The member What names the case. In the initialisers below, What is the outer string with the
  // service's name, which begins each expected error.
  const struct {
    const char* What;
    std::string Answer;
    std::string Error;
  } cases[] = {
      {"web page", "<html><head><title>Welcome</title><body>Hello",
       What + " did not answer with mob data: it sent an HTML page"},
      {"XHTML page", "<html><body><p>Not found</p></body></html>",
       What + " did not answer with mob data: it sent an HTML page"},
      {"HTML5 page", "<!DOCTYPE html>\n<html><body><p>Busy</p></body></html>",
       What + " did not answer with mob data: it sent an HTML page"},
      {"other XML", "<error>database busy</error>",
       What + " did not answer with mob data: The answer is not a mob list"},
      {"plain text", "no mobs today",
       What + " did not answer with mob data: the answer is not XML ("},
      {"empty answer", "", What + " did not answer with mob data: the answer is empty"},
      {"document type", "<?xml version=\"1.0\"?><!DOCTYPE mobs SYSTEM \"mobs.dtd\"><mobs/>",
       What + " sent a document type; mob data has none"},
      {"entity expansion", Blowup, What + " sent a document type; mob data has none"},
  };
  // A time limit that would not end an expansion before the test times out.
  const auto S = Store(Server.Host(), 3600);
  S->SetCacheDir("cache");
  S->dsMobs.Replace({{{"1", "goblin", ""}, {{{"1", "2", "3", "0"}, {}}}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Answer = c.Answer;
    const std::string Error = ErrorOf([&] { S->SearchMobs("goblin"); });
    EXPECT_EQ(Error.rfind(c.Error, 0), 0u) << Error;
    // The transformation files have _todp in their names; a message to the user should speak of
    // the service, not of them.
    EXPECT_EQ(Error.find("_todp"), std::string::npos) << "names an internal file: " << Error;
    ASSERT_EQ(S->dsMobs.RecordCount(), 1u);
    EXPECT_EQ(S->dsMobs.Value(0, "name"), "goblin");
    // No search in this test succeeds and the folder started without the file, so its presence
    // would mean that a failed answer was written.
    EXPECT_FALSE(fs::exists("cache/mobs.xml"));
  }
}

// A server that holds each request until released (or for 10 s at most).
struct TStallingServer {
  // Answering tells the test that the request has arrived; Release lets the handler finish. Both,
  // and Answer, are declared before Server because the handler uses them until the server has
  // stopped.
  std::atomic<bool> Answering = false, Release = false;
  std::string Answer = "<mobs/>";
  TTestServer Server{[this](httplib::Server& S) {
    S.Get("/daoc/mobs.php", [this](const httplib::Request&, httplib::Response& Res) {
      Answering = true;
      for (int I = 0; I < 200 && !Release; ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Res.set_content(Answer, "text/xml");
    });
  }};
  // Runs before the members are destroyed, so the handler returns promptly and Server's destructor
  // doesn't have to sit out the 10 seconds.
  ~TStallingServer() { Release = true; }
};

TEST_F(MobStore, ACancelEndsTheRequestAtOnceAndKeepsTheRows) {
  TStallingServer Service;
  // With a limit of an hour, only the cancel can end the search within the test's time.
  const auto S = Store(Service.Server.Host(), 3600);
  S->SetCacheDir("cache");
  S->dsMobs.Replace({{{"1", "goblin", ""}, {}}});
  // The wait of the window: it cancels once the service has the request.
  const auto Caller = std::this_thread::get_id();
  bool WaitedOnCaller = false;
  // The store calls OnWait on the thread that started the search and passes a function that
  // reports whether the work is over. Cancelling only after Answering is set makes sure that a
  // request is under way.
  S->OnWait = [&](const std::function<bool()>& Finished) {
    WaitedOnCaller = std::this_thread::get_id() == Caller;
    while (!Service.Answering)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    S->Cancel();
    while (!Finished())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  try {
    S->SearchMobs("wolf");
    ADD_FAILURE() << "the search was not cancelled";
  } catch (const TMobCancelled& E) {
    EXPECT_STREQ(E.what(), "Mob search cancelled");
  }
  EXPECT_TRUE(WaitedOnCaller);
  EXPECT_FALSE(Service.Release) << "the request lasted until the service answered";
  ASSERT_EQ(S->dsMobs.RecordCount(), 1u);
  EXPECT_EQ(S->dsMobs.Value(0, "name"), "goblin");
  EXPECT_FALSE(fs::exists("cache/mobs.xml"));

  // The next search is not cancelled by the last one's cancel.
  Service.Release = true;
  // Without a wait function the search still works. The held answer is now sent at once, and its
  // empty list takes the table from one row to none.
  S->OnWait = nullptr;
  S->SearchMobs("wolf");
  EXPECT_EQ(S->dsMobs.RecordCount(), 0u);
  EXPECT_TRUE(fs::exists("cache/mobs.xml"));
}

// An answer that takes long to transform (a transformation file that does
// far too much, standing in for any slow reading) ends at the time limit, or
// at a cancel, with the table as it was.
TEST_F(MobStore, ReadingAnAnswerEndsAtTheTimeLimitOrACancel) {
  // Three nested loops over all mobs: 1000 mobs give 1000 x 1000 x 1000, a thousand million,
  // comparisons. No id is 'none', so no row comes out.
  WriteAll("xmldata/mobs_todp.xtr",
           "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
           "<xsl:template match=\"/\"><rows><xsl:for-each select=\"//mob\">"
           "<xsl:for-each select=\"//mob\"><xsl:for-each select=\"//mob\">"
           "<xsl:if test=\"@id = 'none'\"><row/></xsl:if>"
           "</xsl:for-each></xsl:for-each></xsl:for-each></rows></xsl:template>"
           "</xsl:stylesheet>");
  std::string Mobs = "<mobs>";
  for (int I = 0; I < 1000; ++I)
    Mobs += "<mob id=\"" + std::to_string(I) + "\" name=\"m\" type=\"\"/>";
  Mobs += "</mobs>";
  std::atomic<bool> Answered = false;
  TTestServer Server([&](httplib::Server& S) {
    S.Get("/daoc/mobs.php", [&](const httplib::Request&, httplib::Response& Res) {
      Res.set_content(Mobs, "text/xml");
      Answered = true;
    });
  });
  const auto S = Store(Server.Host(), 1);
  S->dsMobs.Replace({{{"1", "goblin", ""}, {}}});
  // The answer itself arrives quickly, so the limit of 1 second runs out while it is being
  // transformed, and the error says so instead of reporting a request that timed out.
  EXPECT_EQ(ErrorOf([&] { S->SearchMobs("m"); }),
            "Mob service " + Server.Host() + ": reading its answer took longer than 1 second");
  EXPECT_EQ(S->dsMobs.RecordCount(), 1u);

  S->TimeoutSeconds = 3600;
  // The first search left this true. Without the reset, the wait below would go on before the
  // second request was answered.
  Answered = false;
  S->OnWait = [&](const std::function<bool()>& Finished) {
    while (!Answered)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Answered is set just before the response goes out, so this pause gives it time to arrive and
    // the transformation time to start. The cancel is meant to hit the reading, not the request.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    S->Cancel();
    while (!Finished())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  EXPECT_THROW(S->SearchMobs("m"), TMobCancelled);
  EXPECT_EQ(S->dsMobs.RecordCount(), 1u);
}

TEST(MobService, AnswersOnlyItsThreeQueries) {
  const TMobServiceData Data(std::string(KELVO_SOURCE_DIR) + "/data/mobservice");
  const auto Service = MobService(Data);
  TCurlHttp Http;
  const std::string Base = "http://" + Service->Host();
  // An empty Contains matches any body, so the 404 cases check the status alone.
  const struct {
    const char* Path;
    int Status;
    const char* Contains;
  } cases[] = {
      {"/daoc/mobs.php?a=realms&f=xml", 200, "<realm id=\"1\" zones=\"13\">Albion</realm>"},
      {"/daoc/mobs.php?a=zones&f=xml", 200, "<zone id=\"222\">Spraggon Lair</zone>"},
      {"/daoc/mobs.php?f=xml&m=frog", 200, "name=\"large frog\""},
      {"/daoc/mobs.php?a=mobs&f=xml", 400, "Unknown query"},
      {"/daoc/mobs.php?a=realms", 400, "f=xml"},
      {"/daoc/mobs.php?a=realms&f=xml&m=x", 400, "Unknown query"},
      {"/daoc/realms.xml", 404, ""},
      {"/daoc/../data/mobservice/mobs.xml", 404, ""},
      {"/mobs.xml", 404, ""},
  };
  for (const auto& c : cases) {
    const THttpResponse R = Http.Get(Base + c.Path, {}, 10000, nullptr);
    // Error stays empty for the 400 and 404 answers too: it reports a failed transfer, while the
    // service's refusal shows in Status.
    EXPECT_EQ(R.Error, "") << c.Path;
    EXPECT_EQ(R.Status, c.Status) << c.Path;
    EXPECT_NE(R.Body.find(c.Contains), std::string::npos) << c.Path << "\n" << R.Body;
  }
  // A missing data folder is reported when the data is loaded, before there is a server to answer
  // from it.
  EXPECT_THROW(TMobServiceData("/nonexistent"), std::runtime_error);
}

} // namespace
} // namespace kelvo
