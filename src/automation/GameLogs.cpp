#include "automation/GameLogs.h"

#include "automation/LauncherConfig.h"
#include "automation/SteamVdf.h"
#include "common/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <system_error>

namespace kelvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* SteamFlatpak = "com.valvesoftware.Steam";
constexpr const char* BottlesFlatpak = "com.usebottles.bottles";

bool IsFolder(const fs::path& P) {
  std::error_code Ec;
  return fs::is_directory(P, Ec);
}

// The path with links and dots resolved, or as given when it does not exist.
std::string RealPath(const fs::path& P) {
  std::error_code Ec;
  fs::path Real = fs::canonical(P, Ec);
  return Ec ? P.lexically_normal().string() : Real.string();
}

// The folders directly in Dir, in name order (a stable order for the
// player and the tests); none when it cannot be read.
std::vector<fs::path> SubFolders(const fs::path& Dir) {
  std::vector<fs::path> Out;
  std::error_code Ec;
  for (fs::directory_iterator It(Dir, Ec), End; !Ec && It != End; It.increment(Ec)) {
    std::error_code TypeEc;
    if (It->is_directory(TypeEc))
      Out.push_back(It->path());
  }
  std::sort(Out.begin(), Out.end());
  return Out;
}

std::vector<fs::path> FilesEndingIn(const fs::path& Dir, std::initializer_list<const char*> Ends) {
  std::vector<fs::path> Out;
  std::error_code Ec;
  for (fs::directory_iterator It(Dir, Ec), End; !Ec && It != End; It.increment(Ec)) {
    const std::string Name = It->path().filename().string();
    for (const char* E : Ends)
      if (Name.size() > std::strlen(E) && Name.ends_with(E)) {
        Out.push_back(It->path());
        break;
      }
  }
  std::sort(Out.begin(), Out.end());
  return Out;
}

// A path from a launcher's configuration: "~/" is the home folder; a
// relative path means nothing here.
std::string ConfiguredPath(const std::string& Value, const std::string& Home) {
  if (Value == "~" || Value.starts_with("~/"))
    return Home + Value.substr(1);
  return Value.starts_with("/") ? Value : "";
}

class TPrefixList {
public:
  // Adds Prefix when its folder holds a drive_c, unless a prefix with the
  // same real path came first; with AlsoPfx, Path/pfx too (Proton's layout
  // under the folder that Heroic names).
  void Add(TGamePrefix Prefix, bool AlsoPfx = false) {
    if (Prefix.Path.empty())
      return;
    if (!IsFolder(fs::path(Prefix.Path) / "drive_c")) {
      if (!AlsoPfx || !IsFolder(fs::path(Prefix.Path) / "pfx" / "drive_c"))
        return;
      Prefix.Path = (fs::path(Prefix.Path) / "pfx").string();
    }
    if (FSeen.insert(RealPath(Prefix.Path)).second)
      FList.push_back(std::move(Prefix));
  }
  std::vector<TGamePrefix> Take() { return std::move(FList); }

private:
  std::set<std::string> FSeen;
  std::vector<TGamePrefix> FList;
};

// ---- Steam ----

struct TSteamLibrary {
  fs::path Path;
  bool Flatpak = false;
};

void AddSteamPrefixes(const std::string& Home, TPrefixList& Out) {
  // The main installations; ~/.steam/steam is usually a link to one of them.
  const std::pair<std::string, bool> Roots[] = {
      {Home + "/.local/share/Steam", false},
      {Home + "/.steam/steam", false},
      {Home + "/.var/app/" + SteamFlatpak + "/.local/share/Steam", true},
  };
  std::vector<TSteamLibrary> Libraries;
  std::set<std::string> SeenLibraries;
  std::map<uint32_t, TSteamShortcut> Shortcuts;
  const auto AddLibrary = [&](const fs::path& P, bool Flatpak) {
    if (IsFolder(P / "steamapps") && SeenLibraries.insert(RealPath(P)).second)
      Libraries.push_back({P, Flatpak});
  };
  for (const auto& [Root, Flatpak] : Roots) {
    if (!IsFolder(Root))
      continue;
    AddLibrary(Root, Flatpak);
    // The main library is listed again in the file; AddLibrary keeps one.
    if (const auto Text = ReadSmallFile(Root + "/steamapps/libraryfolders.vdf"))
      if (const auto Vdf = ParseTextVdf(*Text))
        for (const std::string& P : SteamLibraryPaths(*Vdf))
          if (P.starts_with("/"))
            AddLibrary(P, Flatpak);
    for (const fs::path& User : SubFolders(fs::path(Root) / "userdata"))
      if (const auto Data = ReadSmallFile((User / "config" / "shortcuts.vdf").string()))
        if (const auto List = ParseSteamShortcuts(*Data))
          for (const TSteamShortcut& S : *List)
            Shortcuts.emplace(S.AppId, S);
  }

  for (const TSteamLibrary& Library : Libraries) {
    for (const fs::path& Folder : SubFolders(Library.Path / "steamapps" / "compatdata")) {
      const std::string Number = Folder.filename().string();
      uint32_t Id = 0;
      const auto [End, Ec] = std::from_chars(Number.data(), Number.data() + Number.size(), Id);
      if (Ec != std::errc() || End != Number.data() + Number.size())
        continue;
      TGamePrefix P{(Folder / "pfx").string(), TLauncher::Steam, "", Library.Flatpak, ""};
      // The compatdata folder is named by the app id of what owns it. A
      // Steam app has its manifest (appmanifest_ID.acf) in one of the
      // libraries and starts by that id. A non-Steam shortcut has no
      // manifest; its folder is its shortcuts.vdf app id as an unsigned
      // number, and steam://rungameid/ wants the 64-bit game id made from
      // it. Shortcut ids always have the top bit set (Steam derives them
      // from a checksum with that bit forced), app ids never, so a
      // shortcut whose list we could not read is still told apart.
      const auto Manifest = std::find_if(Libraries.begin(), Libraries.end(), [&](auto& L) {
        return fs::exists(L.Path / "steamapps" / ("appmanifest_" + Number + ".acf"));
      });
      if (Manifest != Libraries.end()) {
        P.GameId = Number;
        const auto Text = ReadSmallFile(
            (Manifest->Path / "steamapps" / ("appmanifest_" + Number + ".acf")).string());
        if (const auto Vdf = Text ? ParseTextVdf(*Text) : std::nullopt)
          if (const TVdfNode* State = Vdf->Find("AppState"))
            if (const TVdfNode* Name = State->Find("name"))
              P.Title = Name->Value;
      } else if (const auto S = Shortcuts.find(Id); S != Shortcuts.end()) {
        P.GameId = std::to_string(SteamShortcutGameId(Id));
        P.Title = S->second.Name;
      } else {
        P.GameId = Id >= 0x80000000u ? std::to_string(SteamShortcutGameId(Id)) : Number;
      }
      Out.Add(std::move(P));
    }
  }
}

// ---- Lutris, Bottles, Heroic ----

void AddLutrisPrefixes(const std::string& Home, TPrefixList& Out) {
  std::map<std::string, int64_t> Ids;
  for (const auto& [Config, Id] : LutrisGameIds(Home + "/.local/share/lutris/pga.db"))
    Ids.emplace(Config, Id);
  for (const char* Dir : {"/.config/lutris/games", "/.local/share/lutris/games"})
    for (const fs::path& File : FilesEndingIn(Home + Dir, {".yml", ".yaml"})) {
      const auto Text = ReadSmallFile(File.string());
      if (!Text)
        continue;
      TGamePrefix P{ConfiguredPath(YamlValue(*Text, "game", "prefix"), Home), TLauncher::Lutris, "",
                    false, ""};
      if (const auto Id = Ids.find(File.stem().string()); Id != Ids.end())
        P.GameId = std::to_string(Id->second);
      Out.Add(std::move(P));
    }
}

void AddBottlesPrefixes(const std::string& Home, TPrefixList& Out) {
  const std::pair<std::string, bool> Places[] = {
      {Home + "/.local/share/bottles/bottles", false},
      {Home + "/.var/app/" + BottlesFlatpak + "/data/bottles/bottles", true},
  };
  for (const auto& [Place, Flatpak] : Places)
    for (const fs::path& Bottle : SubFolders(Place)) {
      // bottles-cli knows a bottle by the name in its bottle.yml, which is
      // usually, but not always, its folder's.
      std::string Name;
      if (const auto Text = ReadSmallFile((Bottle / "bottle.yml").string()))
        Name = YamlTopValue(*Text, "Name");
      if (Name.empty())
        Name = Bottle.filename().string();
      Out.Add({Bottle.string(), TLauncher::Bottles, Name, Flatpak, Name});
    }
}

void AddHeroicPrefixes(const std::string& Home, TPrefixList& Out) {
  const std::pair<std::string, bool> Configs[] = {
      {Home + "/.config/heroic", false},
      {Home + "/.var/app/com.heroicgameslauncher.hgl/config/heroic", true},
  };
  for (const auto& [Config, Flatpak] : Configs)
    for (const fs::path& Dir : {fs::path(Config), fs::path(Config) / "GamesConfig"})
      for (const fs::path& File : FilesEndingIn(Dir, {".json"}))
        if (const auto Text = ReadSmallFile(File.string()))
          for (const std::string& Prefix : JsonWinePrefixes(*Text))
            Out.Add({ConfiguredPath(Prefix, Home), TLauncher::Heroic, "", Flatpak, ""}, true);
  // Its default places: Prefixes/<game>, and Prefixes/default/<game>.
  for (const fs::path& P : SubFolders(Home + "/Games/Heroic/Prefixes")) {
    Out.Add({P.string(), TLauncher::Heroic, "", false, ""}, true);
    for (const fs::path& Q : SubFolders(P))
      Out.Add({Q.string(), TLauncher::Heroic, "", false, ""}, true);
  }
}

// ---- The logs ----

// The entry's name without copying it: a drive_c holds thousands of files.
bool IsChatLogName(const fs::directory_entry& E) {
  const std::string& Path = E.path().native();
  return Path.size() >= 9 && Path[Path.size() - 9] == '/' &&
         SameText(std::string_view(Path).substr(Path.size() - 8), "chat.log");
}

void CollectChatLogs(const fs::path& Dir, int MaxDepth, std::vector<fs::path>& Out) {
  std::error_code Ec;
  for (fs::directory_iterator It(Dir, Ec), End; !Ec && It != End; It.increment(Ec)) {
    const fs::directory_entry& E = *It;
    std::error_code TypeEc;
    if (E.is_symlink(TypeEc)) {
      if (!E.is_directory(TypeEc) && IsChatLogName(E))
        Out.push_back(E.path()); // a link to a folder may lead back up and round
      continue;
    }
    if (E.is_directory(TypeEc)) {
      if (MaxDepth > 0)
        CollectChatLogs(E.path(), MaxDepth - 1, Out);
    } else if (IsChatLogName(E)) {
      Out.push_back(E.path());
    }
  }
}

} // namespace

const char* LauncherName(TLauncher Launcher) {
  switch (Launcher) {
  case TLauncher::Wine:
    return "wine";
  case TLauncher::Steam:
    return "steam";
  case TLauncher::Lutris:
    return "lutris";
  case TLauncher::Bottles:
    return "bottles";
  case TLauncher::Heroic:
    return "heroic";
  }
  return "wine";
}

uint64_t SteamShortcutGameId(uint32_t AppId) {
  return (static_cast<uint64_t>(AppId) << 32) | 0x02000000u;
}

std::vector<TGamePrefix> FindGamePrefixes(const TLogSearchPlaces& Places) {
  TPrefixList List;
  const std::string& Home = Places.Home;
  if (!Home.empty()) {
    AddSteamPrefixes(Home, List);
    AddLutrisPrefixes(Home, List);
    AddBottlesPrefixes(Home, List);
    AddHeroicPrefixes(Home, List);
    // Lutris's default place for new prefixes; Heroic's folder in it holds
    // no drive_c and adds nothing.
    for (const fs::path& P : SubFolders(Home + "/Games"))
      List.Add({P.string(), TLauncher::Lutris, "", false, ""});
  }
  for (const std::string& P : {Places.SettingsWinePrefix, Places.EnvWinePrefix,
                               Home.empty() ? std::string() : Home + "/.wine"})
    List.Add({P, TLauncher::Wine, "", false, ""});
  return List.Take();
}

std::vector<TFoundLog> FindChatLogs(const std::vector<TGamePrefix>& Prefixes, int MaxDepth) {
  std::vector<TFoundLog> Logs;
  std::set<std::string> Seen;
  for (const TGamePrefix& Prefix : Prefixes) {
    std::vector<fs::path> Files;
    CollectChatLogs(fs::path(Prefix.Path) / "drive_c", MaxDepth, Files);
    std::sort(Files.begin(), Files.end());
    for (const fs::path& F : Files) {
      struct stat St;
      if (::stat(F.c_str(), &St) != 0 || !S_ISREG(St.st_mode) || !Seen.insert(RealPath(F)).second)
        continue;
      Logs.push_back({F.string(), Prefix, static_cast<uint64_t>(St.st_size), St.st_mtime});
    }
  }
  std::stable_sort(Logs.begin(), Logs.end(), [](const TFoundLog& A, const TFoundLog& B) {
    return A.Modified != B.Modified ? A.Modified > B.Modified : A.Path < B.Path;
  });
  return Logs;
}

std::vector<TFoundLog> FindGameLogs(const TLogSearchPlaces& Places) {
  return FindChatLogs(FindGamePrefixes(Places));
}

const TGamePrefix* PrefixOfLog(const std::vector<TGamePrefix>& Prefixes,
                               const std::string& LogPath) {
  if (LogPath.empty())
    return nullptr;
  const std::string Log = RealPath(LogPath);
  for (const TGamePrefix& P : Prefixes) {
    const std::string DriveC = RealPath(fs::path(P.Path) / "drive_c") + "/";
    if (Log.starts_with(DriveC))
      return &P;
  }
  return nullptr;
}

std::vector<std::string> LauncherCommand(const TGamePrefix& Prefix, const std::string& LogPath) {
  if (Prefix.GameId.empty())
    return {};
  switch (Prefix.Launcher) {
  case TLauncher::Steam: {
    const std::string Url = "steam://rungameid/" + Prefix.GameId;
    if (Prefix.Flatpak)
      return {"flatpak", "run", SteamFlatpak, Url};
    return {"steam", Url};
  }
  case TLauncher::Lutris:
    return {"lutris", "lutris:rungameid/" + Prefix.GameId};
  case TLauncher::Bottles: {
    // The game's program lies beside its chat log, as the relaunch assumes.
    const std::string Game = (fs::path(LogPath).parent_path() / "camelot.exe").string();
    if (Prefix.Flatpak)
      return {"flatpak", "run", "--command=bottles-cli", BottlesFlatpak, "run", "-b", Prefix.GameId,
              "-e",      Game};
    return {"bottles-cli", "run", "-b", Prefix.GameId, "-e", Game};
  }
  case TLauncher::Wine:
  case TLauncher::Heroic:
    break;
  }
  return {};
}

} // namespace kelvo
