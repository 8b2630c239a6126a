// Files of the tests: a whole file read or written as bytes, the numbers of a CSV row, and a
// scratch directory for each test of a fixture, removed with everything in it when it ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace support {

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);
// The numbers of a row of comma-separated numbers, as strtold reads them.
std::vector<long double> CsvNumbers(const std::string& row);

class ScratchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path Directory;
};

}  // namespace support
