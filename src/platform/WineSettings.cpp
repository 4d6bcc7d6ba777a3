/*
 * Reads the [Wine] settings, falling back to built-in or environment values.
 */
#include "platform/WineSettings.h"

#include "common/IniFile.h"

namespace kelvo {

TWineSettings ReadWineSettings(const TIniFile& Ini, const char* EnvWinePrefix) {
  const TWineSettings Default;
  return {Ini.ReadString("Wine", "Command", Default.Command),
          Ini.ReadString("Wine", "Prefix", EnvWinePrefix ? EnvWinePrefix : "")};
}

bool WineCommandIsSet(const TIniFile& Ini) {
  // The empty default keeps an unset Command apart from an explicit "wine".
  return !Ini.ReadString("Wine", "Command", "").empty();
}

} // namespace kelvo
