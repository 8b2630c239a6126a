// The values file of a command, checked before it is read.
#include "app/cli/circuit_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "app/cli/options.h"
#include "app/io/values_file.h"
#include "numtext/numtext.h"

namespace app {

namespace {

// A system error in the words of a sentence: "permission denied".
std::string ErrorWords(int error) {
  std::string words = std::strerror(error);
  if (!words.empty()) {
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  }
  return words;
}

// Why the values file cannot be read, named before it is opened: the window's log keeps one
// "not found" for every case, a script is told which. A FIFO or a device is never opened.
bool CheckValuesFile(const std::string& name, std::string& error) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) {
    error = errno == ENOENT ? "File " + name + " not found"
                            : "File " + name + " cannot be read: " + ErrorWords(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    error = "File " + name + " is a directory";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "File " + name + " is not a regular file";
    return false;
  }
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "File " + name + " cannot be read: " + ErrorWords(errno);
    return false;
  }
  close(fd);
  return true;
}

}  // namespace

bool ReadCircuitFile(const std::string& name, long double vp, circuit::CircuitParameters& p,
                     std::string& error) {
  long double values[ValueCount];
  if (!CheckValuesFile(name, error) || !ReadValuesFile(name, values, error)) return false;
  for (int i = 0; i < ValueCount; ++i) {
    const std::string what =
        "File " + name + ": " + ValueNames[i] + " = " + numtext::NumberText(values[i]);
    if (!CheckGivenNumber(what, values[i], error)) return false;
  }
  p = {values[0], values[1], values[2], values[3], values[4], values[5],
       values[6], values[7], values[8], values[9], vp};
  return true;
}

}  // namespace app
