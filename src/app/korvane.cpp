// Korvane's main sequence: start-up, the windows, the event loop, the end.
#include "app/korvane.h"

#include "app/design_window.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/parameter_window.h"
#include "gfx/graph.h"
#include "toolkit/events.h"
#include "toolkit/startup.h"
#include "toolkit/windows.h"

namespace app {

namespace {

// The introduction of the message log; its first line opens the messages window.
void WriteIntroduction() {
  for (const char* line : {
           "Korvane",
           "by the Korvane developers",
           "korvane@users.noreply.example",
           "Version " KORVANE_VERSION,
           "\n\rThis program computes the Laplace transforms",
           "of the voltages and currents in a magnifier",
           "circuit, and can also compute optimum values",
           "for the lossless case, from the three",
           "oscillatory modes of the circuit, at",
           "frequencies k*w0, l*w0, and m*w0 rad/s.",
           "k is a positive integer, l=k+1, k+3,",
           "k+5, ... and m=l+1, l+3, l+5, ...",
           "The resulting waveforms can be plotted in the",
           "Tarnovel program, from the Laplace",
           "transforms computed by this program.",
           "(Use impulse inputs in Tarnovel.)",
           "It can also plot a table with component",
           "values for a specified range of modes.",
       }) {
    LogLine(line);
  }
}

}  // namespace

// A graphics start that fails ends the program inside StartGraphics, after its message.
int RunKorvane() {
  toolkit::StartGraphics(gfx::Detect, 0);
  toolkit::LogBufferSize = MessageLogSize;
  BuildRecords();
  WriteIntroduction();
  toolkit::OpenWindow(*DesignWindow);
  toolkit::RunEventLoop(*ParameterWindow);
  gfx::RestoreCrtMode();
  return 0;
}

}  // namespace app
