// The "Span" field of the "Waveforms" window refuses a span the picture cannot draw: the log
// names the drawable spans and the field keeps the span it had, typed or automatic.
#include <gtest/gtest.h>

#include <string>

#include "app/parameter_window.h"
#include "app/waveform_plot.h"
#include "app/waveforms.h"
#include "app/words/refusal_text.h"
#include "circuit/waveforms.h"
#include "support/app.h"
#include "toolkit/control.h"

namespace {

using namespace support;

constexpr Point SpanBox{10 + 5 + 90, 40 + 22 + 4};

std::string Refusal(const char* typed) {
  return std::string("Span ") + typed +
         " us refused: only spans from 1E-9 to 1E+15 us can be drawn.\r\n";
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

long double AutomaticSpan;
long double SpanAfterTinyOne, SpanAfterHugeOne, SpanAfterNegativeOne;
bool TypedKeptOverAnEdit;

class AppWaveformSpan : public AppTest {};

TEST_F(AppWaveformSpan, ASpanThatCannotBeDrawnIsRefusedAndTheFieldKeepsItsSpan) {
  StartHost();
  ChooseOption(Waveforms);
  headless::Call([] { AutomaticSpan = app::SpanField->Fld.RealValue; });
  TypeInto(SpanBox, "1e-300");  // the automatic span stays
  headless::Call([] { SpanAfterTinyOne = app::SpanField->Fld.RealValue; });
  TypeInto(SpanBox, "40");
  TypeInto(SpanBox, "1e300");  // the typed span stays, and stays typed
  headless::Call([] { SpanAfterHugeOne = app::SpanField->Fld.RealValue; });
  ChooseOption(Parameters);
  TypeInto(ParameterField(1), "0.0004");  // L1
  ChooseOption(Waveforms);
  headless::Call([] { TypedKeptOverAnEdit = app::SpanField->Fld.RealValue == 40.0L; });
  TypeInto(SpanBox, "-5");
  headless::Call([] { SpanAfterNegativeOne = app::SpanField->Fld.RealValue; });
  TypeInto(SpanBox, "0");  // the automatic span again
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);

  EXPECT_GT(AutomaticSpan, 0);
  EXPECT_EQ(SpanAfterTinyOne, AutomaticSpan);
  EXPECT_EQ(SpanAfterHugeOne, 40.0L);
  EXPECT_TRUE(TypedKeptOverAnEdit);
  EXPECT_EQ(SpanAfterNegativeOne, 40.0L);
  circuit::WaveformSpan automatic{};
  circuit::Refusal refusal;
  ASSERT_TRUE(circuit::AutomaticWaveformSpan(app::WindowParameters(), app::WindowSampleLimit,
                                             automatic, refusal)) << app::RefusalText(refusal);
  EXPECT_EQ(app::SpanField->Fld.RealValue, automatic.Span / 1e-6L);

  const std::string log = LogAfterIntroduction();
  for (const char* typed : {"1E-300", "1E+300", "-5"}) {
    EXPECT_EQ(Count(log, Refusal(typed)), 1) << typed << "\n" << log;
  }
  EXPECT_EQ(Count(log, " refused"), 3) << log;
}

// The limits are the ones the log names, in µs, and both ends can be drawn.
TEST_F(AppWaveformSpan, TheLimitsThemselvesAreDrawn) {
  StartHost();
  ChooseOption(Waveforms);
  TypeInto(SpanBox, "1e-9");
  headless::Call([] { SpanAfterTinyOne = app::SpanField->Fld.RealValue; });
  TypeInto(SpanBox, "1e15");
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(SpanAfterTinyOne, 1e-9L);
  EXPECT_EQ(app::SpanField->Fld.RealValue, 1e15L);
  EXPECT_EQ(LogAfterIntroduction().find(" refused"), std::string::npos);
}

}  // namespace
