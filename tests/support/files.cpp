// Files of the tests.
#include "support/files.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace support {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void ScratchDirectoryTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  Directory = pattern;
}

void ScratchDirectoryTest::TearDown() {
  std::error_code ignored;
  std::filesystem::remove_all(Directory, ignored);
}

}  // namespace support
