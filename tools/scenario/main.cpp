// korvane-scenario: runs Korvane on the headless host under a scenario file.
#include <cstdio>

#include "app/korvane.h"
#include "runner.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvane-scenario SCENARIO-FILE\n");
    return scenario::ScenarioNotUnderstood;
  }
  return scenario::RunScenario(argv[1], app::RunKorvane);
}
