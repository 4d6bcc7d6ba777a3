#pragma once
// Locales for tests, built with localedef into a scratch folder that LOCPATH
// points the C library at: no root and no locale installed system-wide.
#include "TestUtil.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace kelvo::test {

class TTestLocales {
public:
  // The folder for LOCPATH.
  static std::string Folder() { return Scratch().Path().string(); }

  // Builds Name (for example "de_DE.UTF-8", from the source "de_DE" and the
  // character set "UTF-8") once per test run. "" when it is there, else why
  // not (for a test to skip with).
  static std::string Build(const std::string& Name) {
    static std::map<std::string, std::string> Built;
    if (const auto It = Built.find(Name); It != Built.end())
      return It->second;
    std::string& Why = Built[Name];
    const size_t Dot = Name.find('.');
    const std::string Source = Name.substr(0, Dot);
    const std::string Charset = Dot == std::string::npos ? "ISO-8859-1" : Name.substr(Dot + 1);
    if (std::system("command -v localedef >/dev/null 2>&1") != 0)
      return Why = "localedef is not installed (package libc-bin)";
    if (!std::filesystem::exists("/usr/share/i18n/locales/" + Source))
      return Why = "no locale source for " + Source + " (package locales)";
    const std::string Command = "localedef -c -i " + Source + " -f " + Charset + " '" + Folder() +
                                "/" + Name + "' >/dev/null 2>&1";
    // Warnings give status 1 with -c; the locale is made all the same, so the
    // result tells nothing: the files do.
    [[maybe_unused]] const int Status = std::system(Command.c_str());
    if (!std::filesystem::exists(Folder() + "/" + Name + "/LC_TIME"))
      return Why = "localedef could not build " + Name;
    return Why;
  }

private:
  static TTempDir& Scratch() {
    static TTempDir Dir;
    return Dir;
  }
};

} // namespace kelvo::test
