// Files of the tests.
#include "support/files.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace support {

// Moves whole files as raw bytes, so CR LF pairs survive, and parses CSV rows. A file that cannot
// be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<long double> CsvNumbers(const std::string& row) {
  std::vector<long double> values;
  const char* at = row.c_str();
  for (;;) {
    char* end = nullptr;
    values.push_back(std::strtold(at, &end));
    // A field without a number still adds a 0 and then ends the row: "1,2," gives 1, 2, 0 and
    // "1,,3" gives 1, 0.
    if (end == at || *end != ',') break;
    at = end + 1;
  }
  return values;
}

void ScratchDirectoryTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  Directory = pattern;
}

void ScratchDirectoryTest::TearDown() {
  std::error_code ignored;
  std::filesystem::remove_all(Directory, ignored);
}

}  // namespace support
