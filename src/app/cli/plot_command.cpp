// korvane plot: the samples of the span as the window takes them, the plot drawn by the
// window's own drawing into the headless host's screen, and the files written from it.
#include "app/cli/plot_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/cli/circuit_file.h"
#include "app/cli/gap_options.h"
#include "app/cli/options.h"
#include "app/io/png_file.h"
#include "app/io/textfile.h"
#include "app/waveform_picture.h"
#include "app/waveform_plot.h"
#include "app/words/refusal_text.h"
#include "app/words/waveform_text.h"
#include "circuit/units.h"
#include "circuit/waveform_view.h"
#include "circuit/values.h"
#include "circuit/waveforms.h"
#include "numtext/numtext.h"

namespace app {

namespace {

// The interior of the Waveforms canvas at the window's start size.
constexpr int PictureWidth = 609;
constexpr int PictureHeight = 296;
// As many samples as the window's "Samples" Field holds.
constexpr long PlotSampleLimit = 32767;

constexpr OptionRule SvgOption{"--svg", WordOption, 1, false};
constexpr OptionRule PngOption{"--png", WordOption, 1, false};
constexpr OptionRule SpanOption{"--span", NumberOption, 1, false};
constexpr OptionRule ShowOption{"--show", WordOption, 1, false};
constexpr OptionRule ScaleOption{"--scale", CountOption, 1, false};
constexpr OptionRule ViewFromOption{"--view-from", NumberOption, 1, false};
constexpr OptionRule ViewWidthOption{"--view-width", NumberOption, 1, false};
constexpr OptionRule EnergyOption{"--energy", WordOption, 0, false};
constexpr OptionRule PlotOptions[] = {SvgOption,      PngOption,       SpanOption,
                                      ShowOption,     ScaleOption,     ViewFromOption,
                                      ViewWidthOption, EnergyOption,   ArcOption,
                                      QuenchOption,   StreamerCOption, StreamerROption};

struct PlotArguments {
  std::string ValuesFile;
  std::string Svg, Png;
  bool HasSpan = false;
  long double Span = 0;
  std::uint16_t Shown = AllResponsesShown;
  long Scale = 1;
  bool HasViewFrom = false, HasViewWidth = false, Energy = false;
  long double ViewFrom = 0, ViewWidth = 0;
  circuit::GapAndStreamer Gap = circuit::LinearCircuit;
};

// The samples drawn: of the whole span, or of a view, with the energies when they are shown.
struct PlotSamples {
  std::vector<circuit::WaveformSample> Rows;
  std::vector<circuit::ViewSample> View;
  long double InitialEnergy = 0;
};

// "Vc1,Il3": the responses named, in any order.
bool ReadShown(const std::string& list, std::uint16_t& shown, std::string& error) {
  shown = 0;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = std::min(list.find(',', at), list.size());
    const std::string name = list.substr(at, end - at);
    int found = -1;
    for (int r = 0; r < PlotResponseCount; ++r) {
      if (name == PlotNames[r]) found = r;
    }
    if (found < 0) {
      error = "--show takes names of Vc1, Vc2, Vc3, Il1, Il2, Il3 apart by commas, not '" +
              name + "'";
      return false;
    }
    shown = static_cast<std::uint16_t>(shown | (1u << found));
    if (end == list.size()) return true;
    at = end + 1;
  }
}

// One use of an option into a, checked as it is read.
// A time of the view: 0 or more for its start, above 0 for its width.
bool TakeViewTime(const std::string& name, const std::string& text, bool start,
                  long double& value, std::string& error) {
  if (!ParseNumber(text, value) || !(start ? value >= 0 : value > 0)) {
    error = name + " needs a time " + (start ? "of 0 or more" : "above 0") + " in seconds, not '" +
            text + "'";
    return false;
  }
  return CheckGivenNumber(name, value, error);
}

bool TakePlotOption(const OptionUse& use, PlotArguments& a, std::string& error) {
  const std::string name = use.Rule->Name;
  if (name == EnergyOption.Name) {
    a.Energy = true;
    return true;
  }
  const std::string& text = use.Values.front();
  if (IsGapOption(*use.Rule)) return ReadGapOption(use, circuit::WaveformsRefused, a.Gap, error);
  if (name == ViewFromOption.Name) {
    a.HasViewFrom = TakeViewTime(name, text, true, a.ViewFrom, error);
    return a.HasViewFrom;
  }
  if (name == ViewWidthOption.Name) {
    a.HasViewWidth = TakeViewTime(name, text, false, a.ViewWidth, error);
    return a.HasViewWidth;
  }
  if (name == SvgOption.Name) {
    a.Svg = text;
  } else if (name == PngOption.Name) {
    a.Png = text;
  } else if (name == ShowOption.Name) {
    return ReadShown(text, a.Shown, error);
  } else if (name == ScaleOption.Name) {
    if (!ParseCount(text, a.Scale) || a.Scale < 1 || a.Scale > LargestPictureScale) {
      error = "--scale needs a whole number from 1 to " + std::to_string(LargestPictureScale) +
              ", not '" + text + "'";
      return false;
    }
  } else if (name == SpanOption.Name) {
    if (!ParseNumber(text, a.Span) || !(a.Span > 0)) {
      error = "--span needs a time above 0 in seconds, not '" + text + "'";
      return false;
    }
    a.HasSpan = CheckGivenNumber("--span", a.Span, error);
    if (a.HasSpan && !SpanIsDrawable(a.Span)) {
      error = "--span " + text + ": " + DrawableSpansText();
      return false;
    }
    return a.HasSpan;
  }
  return true;
}

bool CheckPlotOption(const OptionUse& use, std::string& error) {
  PlotArguments checked;
  return TakePlotOption(use, checked, error);
}

bool ReadPlotArguments(int argc, char** argv, PlotArguments& a, std::string& error) {
  const CommandArguments given = ParseArguments(argc, argv, PlotOptions, 1, CheckPlotOption);
  if (!CheckArgumentFault(given, "korvane --help", error)) return false;
  for (const OptionUse& use : given.Uses) TakePlotOption(use, a, error);
  if (!given.Operands.empty()) a.ValuesFile = given.Operands.front();
  if (a.ValuesFile.empty()) {
    error = "a VALUES-FILE is needed; see korvane --help";
    return false;
  }
  if (a.Svg.empty() && a.Png.empty()) {
    error = "--svg FILE or --png FILE is needed: the picture is written into a file";
    return false;
  }
  return true;
}

bool Worded(bool ok, const circuit::Refusal& refusal, std::string& error) {
  if (!ok) error = RefusalText(refusal);
  return ok;
}

// The span as the window chooses it, the automatic span unless given, and the samples the
// whole span is drawn with: 40 a period of the fastest mode, at most the window's count; the
// notes the window logs.
bool ChooseSpan(const circuit::CircuitParameters& p, PlotArguments& a, long& samples,
                std::vector<std::string>& notes, std::string& error) {
  circuit::Refusal refusal;
  if (!a.HasSpan) {
    circuit::WaveformSpan automatic{};
    if (!Worded(circuit::AutomaticWaveformSpan(p, a.Gap, PlotSampleLimit, automatic, refusal),
                refusal, error)) {
      return false;
    }
    a.Span = automatic.Span;
    samples = automatic.Samples;
    if (automatic.TransferMissing) notes.push_back(NoTransferText(automatic));
    if (automatic.UnderResolved) notes.push_back(UnderResolvedText(samples));
    if (!SpanIsDrawable(a.Span)) {
      error = "the automatic span " + numtext::NumberText(a.Span) +
              " s is not drawn: " + DrawableSpansText();
      return false;
    }
    return true;
  }
  if (!Worded(circuit::SamplesForSpan(p, a.Gap, a.Span, samples, refusal), refusal, error)) {
    return false;
  }
  if (samples > PlotSampleLimit) {
    samples = PlotSampleLimit;
    notes.push_back(UnderResolvedText(samples));
  }
  return true;
}

// The view within the span: from its start (0 unless given) to the span's end unless its width
// is given.
bool ChooseView(PlotArguments& a, std::string& error) {
  if (!a.HasViewWidth) a.ViewWidth = a.Span - a.ViewFrom;
  if (a.ViewFrom + a.ViewWidth > a.Span * (1 + 1e-15L) || !(a.ViewWidth > 0)) {
    error = "the view from " + numtext::NumberText(a.ViewFrom) + " s over " +
            numtext::NumberText(a.ViewWidth) + " s does not lie within the span of " +
            numtext::NumberText(a.Span) + " s";
    return false;
  }
  if (!SpanIsDrawable(a.ViewWidth)) {
    error = "--view-width " + numtext::NumberText(a.ViewWidth) + ": " + DrawableSpansText();
    return false;
  }
  return true;
}

// The whole span as the window samples it, or a view (or the energies) drawn from the exact
// state at 40 samples a period of the fastest mode in it, as the window's view is.
bool SamplePlot(const circuit::CircuitParameters& p, PlotArguments& a, PlotSamples& drawn,
                std::vector<std::string>& notes, std::string& error) {
  long samples = 0;
  if (!ChooseSpan(p, a, samples, notes, error) || !ChooseView(a, error)) return false;
  circuit::Refusal refusal;
  if (!a.HasViewFrom && !a.HasViewWidth && !a.Energy) {
    return Worded(circuit::SampleWaveforms(p, a.Gap, a.Span, samples, drawn.Rows, refusal),
                  refusal, error);
  }
  // A zoomed view takes 40 samples a period of its fastest mode, at least one a column.
  const bool zoomed = !(a.ViewFrom == 0 && a.ViewWidth == a.Span);
  const PlotRect axis = LayoutPlot(PictureWidth, PictureHeight, a.Energy).Currents;
  circuit::WaveformViewSource source;
  if (!Worded(circuit::StartWaveformView(p, a.Gap, a.Span, source, refusal) &&
                  (!zoomed || circuit::ViewSampleCount(source, a.ViewWidth,
                                                       axis.Right - axis.Left + 1,
                                                       PlotSampleLimit, samples, refusal)) &&
                  circuit::SampleWaveformView(source, a.ViewFrom, a.ViewWidth, samples, a.Energy,
                                              drawn.View, refusal),
              refusal, error)) {
    return false;
  }
  drawn.InitialEnergy = source.InitialEnergy;
  return true;
}

// The energies the window's panel shows: the streamer's only with a streamer, the losses only
// with one.
std::uint16_t AllEnergiesShown(const circuit::CircuitParameters& p,
                               const circuit::GapAndStreamer& g) {
  std::uint16_t shown = (1u << circuit::EnergyCount) - 1;
  if (g.StreamerC == 0) shown = static_cast<std::uint16_t>(shown & ~(1u << circuit::EnergyCs));
  if (p.R1 == 0 && p.R2 == 0 && p.R3 == 0 && g.ArcVoltage == 0 && g.StreamerC == 0) {
    shown = static_cast<std::uint16_t>(shown & ~(1u << circuit::EnergyLost));
  }
  return shown;
}

bool WriteSvgFile(const std::string& name, const std::string& svg, std::string& error) {
  if (CreateFile(FileVar, name) && WriteBytes(FileVar, svg.data(), svg.size()) &&
      CloseFile(FileVar)) {
    return true;
  }
  error = FileErrorText(FileVar);
  return false;
}

}  // namespace

int RunPlotCommand(int argc, char** argv) {
  const char* name = argv[0];
  PlotArguments a;
  circuit::CircuitParameters p{};
  PlotSamples drawn;
  std::vector<std::string> notes;
  std::string error;
  if (!ReadPlotArguments(argc, argv, a, error) ||
      !ReadCircuitFile(a.ValuesFile, circuit::StartParameters.Vp, p, error) ||
      !SamplePlot(p, a, drawn, notes, error)) {
    return RefuseCommand(name, error);
  }
  PlotInput input{&drawn.Rows, a.ViewWidth, a.Shown};
  input.From = a.ViewFrom;
  if (!drawn.View.empty()) input.View = &drawn.View;
  if (a.Energy) {
    input.Shown = static_cast<std::uint16_t>(input.Shown | EnergyPanelShown);
    input.EnergyShown = AllEnergiesShown(p, a.Gap);
    input.InitialEnergy = drawn.InitialEnergy;
  }
  const int scale = static_cast<int>(a.Scale);
  PlotColours colours{};
  const PalettePicture picture = DrawOffscreenPlot(input, PictureWidth, PictureHeight, colours);
  if (!a.Png.empty() && !WritePngFile(FileVar, a.Png, picture, scale)) {
    return RefuseCommand(name, FileErrorText(FileVar));
  }
  if (!a.Svg.empty() &&
      !WriteSvgFile(a.Svg, WaveformSvg(input, PictureWidth, PictureHeight, scale, colours),
                    error)) {
    return RefuseCommand(name, error);
  }
  EndOffscreenPlot();
  return FinishCommand(name, CommandOk, notes);
}

}  // namespace app
