/*
 * Gives a test a scratch folder whose slash operator yields plain string paths, which the write,
 * append and read functions take as they are, byte for byte.
 */
#pragma once
// Small helpers shared by the tests: a scratch folder and whole-file I/O.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kelvo::test {

// A fresh folder, removed with everything in it when the object goes.
class TTempDir {
public:
  TTempDir() {
    std::string Tmpl = (std::filesystem::temp_directory_path() / "kelvo-test-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so Tmpl holds the real name only after this call.
    if (!::mkdtemp(Tmpl.data()))
      throw std::runtime_error("mkdtemp failed");
    FPath = Tmpl;
  }
  ~TTempDir() {
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the program.
    std::error_code Ec;
    std::filesystem::remove_all(FPath, Ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }

private:
  std::filesystem::path FPath;
};

inline void WriteFile(const std::string& Path, const std::string& Data) {
  // Only this function makes missing parent folders; AppendFile needs them to be there already.
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Data;
}

inline void AppendFile(const std::string& Path, const std::string& Data) {
  std::ofstream Out(Path, std::ios::binary | std::ios::app);
  Out << Data;
}

inline std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

} // namespace kelvo::test
