#pragma once
// Launcher files as the launchers write them, for the chat log search's
// tests: Steam's binary shortcuts.vdf and Lutris's game database.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::test {

struct TShortcutEntry {
  int32_t AppId; // Steam stores it signed
  std::string Name;
  std::string Exe;
};

// A shortcuts.vdf: a map "shortcuts" of maps "0", "1", ... with appid
// (32-bit integer), AppName, Exe and a few of the other fields Steam writes.
inline std::string SteamShortcutsVdf(const std::vector<TShortcutEntry>& Entries) {
  const auto Key = [](char Type, const std::string& Name) {
    return std::string(1, Type) + Name + '\0';
  };
  const auto Text = [&](const std::string& Name, const std::string& Value) {
    return Key('\x01', Name) + Value + '\0';
  };
  const auto Int = [&](const std::string& Name, uint32_t V) {
    std::string S = Key('\x02', Name);
    for (int I = 0; I < 4; ++I)
      S += static_cast<char>((V >> (8 * I)) & 0xFF);
    return S;
  };
  std::string Out = Key('\x00', "shortcuts");
  for (size_t I = 0; I < Entries.size(); ++I) {
    const TShortcutEntry& E = Entries[I];
    Out += Key('\x00', std::to_string(I));
    Out += Int("appid", static_cast<uint32_t>(E.AppId));
    Out += Text("AppName", E.Name) + Text("Exe", E.Exe) + Text("StartDir", "\"/games\"");
    Out += Int("IsHidden", 0) + Key('\x00', "tags") + "\x08";
    Out += "\x08";
  }
  return Out + "\x08\x08";
}

// A pga.db holding the games table's columns that matter here.
inline void WriteLutrisDb(const std::string& File,
                          const std::vector<std::pair<int64_t, std::string>>& Games) {
  std::filesystem::create_directories(std::filesystem::path(File).parent_path());
  sqlite3* Db = nullptr;
  if (sqlite3_open(File.c_str(), &Db) != SQLITE_OK)
    throw std::runtime_error("cannot make " + File);
  std::string Sql = "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, "
                    "runner TEXT, directory TEXT, configpath TEXT);";
  for (const auto& [Id, Config] : Games)
    Sql += "INSERT INTO games (id, name, runner, configpath) VALUES (" + std::to_string(Id) +
           ", 'Dark Age of Camelot', 'wine', '" + Config + "');";
  const int Rc = sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  if (Rc != SQLITE_OK)
    throw std::runtime_error("cannot fill " + File);
}

} // namespace kelvo::test
