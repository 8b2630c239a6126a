// Finding and loading the SDL host's module beside the running program.
#include "platform/sdl_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace sdlhost {

namespace {

// The module's file name, and its places from the running program's folder.
constexpr char ModuleName[] = "korvane-sdl.so";
constexpr const char* ModuleFolders[] = {"/", "/../lib/korvane/"};

// The running program's folder, whatever the name it was started by.
std::string ProgramFolder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string exe(path, static_cast<std::size_t>(length));
  return exe.substr(0, exe.rfind('/'));
}

// The first of the module's places that holds a file, else the first place: its dlopen then
// names what is missing.
std::string ModulePath() {
  const std::string folder = ProgramFolder();
  for (const char* place : ModuleFolders) {
    std::string path = folder + place + ModuleName;
    if (access(path.c_str(), F_OK) == 0) return path;
  }
  return folder + ModuleFolders[0] + ModuleName;
}

const SdlHostEntry* Refuse(const char* reason) {
  std::fprintf(stderr, "korvane: the window needs %s: %s\n", ModuleName, reason);
  return nullptr;
}

}  // namespace

// Every symbol is bound at once, so that a module that does not fit this program is refused
// here rather than ending it at the first call that misses.
const SdlHostEntry* LoadHost() {
  void* module = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return Refuse(dlerror());
  const auto* entry = static_cast<const SdlHostEntry*>(dlsym(module, "KorvaneSdlHost"));
  if (!entry) return Refuse(dlerror());
  return entry;
}

}  // namespace sdlhost
