#include "platform/WineSettings.h"

#include "common/IniFile.h"

namespace kelvo {

TWineSettings ReadWineSettings(const TIniFile& Ini, const char* EnvWinePrefix) {
  TWineSettings S;
  // An empty Command is no choice: the default stays, as when it is missing.
  if (std::string Command = Ini.ReadString("Wine", "Command", ""); !Command.empty()) {
    S.Command = std::move(Command);
    S.CommandSet = true;
  }
  S.Prefix = Ini.ReadString("Wine", "Prefix", EnvWinePrefix ? EnvWinePrefix : "");
  return S;
}

} // namespace kelvo
