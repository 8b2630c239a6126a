// The command line "korvane plot": the Waveforms window's picture of a values file, written as
// a PNG file (drawn into the screen of the headless host, as the window draws its canvas) or an
// SVG file, or both, without a display.
#pragma once

namespace app {

// argv[0] is the command's own name, the options follow. Writes the files through the safe
// write and nothing on standard output; a wrong option, file or circuit, or a file that cannot
// be written, is one line on standard error and exit code 2.
int RunPlotCommand(int argc, char** argv);

}  // namespace app
