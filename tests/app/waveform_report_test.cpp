// "Report" of the Waveforms window and the notes of its automatic span: the same report at
// every sample count, the first transfer of the start values inside the automatic span, a
// span without a transfer and an overdamped fastest root in the log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/parameter_window.h"
#include "app/waveforms.h"
#include "app/words/refusal_text.h"
#include "app/words/waveform_text.h"
#include "circuit/waveforms.h"
#include "support/app.h"
#include "toolkit/control.h"

namespace {

using namespace support;

constexpr Point WaveformsClient{10 + 5, 40 + 22};
// The window's left border below the parameter window: a press there raises it.
constexpr Point WaveformsFreeSpot{12, 300};
constexpr Point SpanBox{WaveformsClient.x + 90, WaveformsClient.y + 4};
constexpr Point SamplesBox{WaveformsClient.x + 310, WaveformsClient.y + 4};
constexpr Point ReportButton{WaveformsClient.x + 282, WaveformsClient.y + 19};

constexpr const char* ReportStart = "\n\rWaveform report over ";

// The reports in the log, each from its first line to the end of its last.
std::vector<std::string> Reports(const std::string& log) {
  std::vector<std::string> reports;
  for (std::size_t at = log.find(ReportStart); at != std::string::npos;) {
    std::size_t end = at;
    for (int line = 0; line < 7 && end != std::string::npos; ++line) {
      end = log.find("\r\n", end + 1);
    }
    reports.push_back(log.substr(at, end == std::string::npos ? end : end + 2 - at));
    at = log.find(ReportStart, at + 1);
  }
  return reports;
}

// The largest |response| over [0, until] of a sampling of a million steps, and its time: a
// peak of the fastest mode, 600 kHz, lies within 2e-8 of its value there.
struct DensePeak {
  long double Time, Magnitude;
};

DensePeak DenseLargest(circuit::WaveformResponse r, long double span, long double until) {
  constexpr long Steps = 1000000;
  std::vector<circuit::WaveformSample> dense;
  circuit::Refusal refusal;
  EXPECT_TRUE(circuit::SampleWaveforms(app::WindowParameters(), span, Steps, dense, refusal))
      << app::RefusalText(refusal);
  DensePeak peak{0, 0};
  for (std::size_t i = 0; i < dense.size(); ++i) {
    const long double t = span * static_cast<long double>(i) / Steps;
    if (t > until) break;
    if (std::fabs(dense[i].Value[r]) > peak.Magnitude) peak = {t, std::fabs(dense[i].Value[r])};
  }
  return peak;
}

long double RelativeError(long double value, long double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

class AppWaveformReport : public AppTest {};

// With 50 samples over 100 us the samples' largest |Vc3| lies 2.5 % below the peak, |Il1|
// 3.4 % and |Vc2| 9.7 %; the report is the same at 50, 200 and the automatic count.
TEST_F(AppWaveformReport, IsTheSameAtEverySampleCount) {
  StartHost();
  ChooseOption(Waveforms);
  TypeInto(SpanBox, "100");
  for (const char* samples : {"50", "200", "0"}) {
    Click(WaveformsFreeSpot);
    TypeInto(SamplesBox, samples);
    Click(ReportButton);
  }
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::vector<std::string> reports = Reports(LogAfterIntroduction());
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[1], reports[0]);
  EXPECT_EQ(reports[2], reports[0]);

  const std::string& report = reports[0];
  const DensePeak vc3 = DenseLargest(circuit::ResponseVc3, 100e-6L, 100e-6L);
  EXPECT_LT(RelativeError(NumberAfter(report, "Largest |Vc3|="), vc3.Magnitude), 1e-7L);
  EXPECT_LT(std::fabs(NumberAfter(report, " V at t=") * 1e-6L - vc3.Time), 1e-9L);
  const DensePeak il1 = DenseLargest(circuit::ResponseIl1, 100e-6L, vc3.Time);
  EXPECT_LT(RelativeError(NumberAfter(report, "Peak |Il1| up to then="), il1.Magnitude), 1e-7L);
  const DensePeak vc2 = DenseLargest(circuit::ResponseVc2, 100e-6L, vc3.Time);
  EXPECT_LT(RelativeError(NumberAfter(report, "Peak |Vc2| up to then="), vc2.Magnitude), 1e-7L);
}

// The start values transfer 0.899 of their energy at 26.76 us, beyond two periods of their
// lowest mode (13.35 us), where the report saw a third of it.
TEST_F(AppWaveformReport, TheAutomaticSpanHoldsTheFirstTransferOfTheStartValues) {
  StartHost();
  ChooseOption(Waveforms);
  Click(ReportButton);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  const std::vector<std::string> reports = Reports(LogAfterIntroduction());
  ASSERT_EQ(reports.size(), 1u);
  const long double span = app::SpanField->Fld.RealValue * 1e-6L;
  const DensePeak vc3 = DenseLargest(circuit::ResponseVc3, span, span);
  EXPECT_GT(vc3.Time, 26.7e-6L);
  EXPECT_LT(RelativeError(NumberAfter(reports[0], "Largest |Vc3|="), vc3.Magnitude), 1e-7L);
  EXPECT_GT(NumberAfter(reports[0], "Transfer efficiency C3*Vc3^2/(C1*Vp^2)="), 0.89L);
}

// Uncoupled, the resonator takes no energy: the log says so, and the span stays at two
// periods of the lowest mode. A primary far past critical damping (R1 = 1e5 ohm, a decay of
// 1e9/s) is no under-resolved mode.
TEST_F(AppWaveformReport, TheAutomaticSpansNotesInTheLog) {
  StartHost();
  TypeInto(ParameterField(9), "0");  // k12
  ChooseOption(Waveforms);
  ChooseOption(Parameters);
  TypeInto(ParameterField(9), "0.5");
  TypeInto(ParameterField(0), "1e5");  // R1
  ChooseOption(Waveforms);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  circuit::CircuitParameters uncoupled = app::WindowParameters();
  uncoupled.k12 = 0;
  uncoupled.R1 = 0.1L;
  circuit::WaveformSpan span{};
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::AutomaticWaveformSpan(uncoupled, app::WindowSampleLimit, span, refusal));
  const std::string log = LogAfterIntroduction();
  EXPECT_NE(log.find(Lines({app::NoTransferText(span).c_str()})), std::string::npos) << log;
  EXPECT_EQ(log.find("under-resolved"), std::string::npos) << log;
  EXPECT_EQ(log.find("not found"), log.rfind("not found")) << log;
}

}  // namespace
