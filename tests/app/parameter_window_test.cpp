// The parameter window's writing of the parameters, through which the other windows change
// them: every Field takes its value, the title only when given, the window comes on top drawn
// from the new values, and the change hook hears of it once, after the Fields are set.
#include <gtest/gtest.h>

#include <string>

#include "app/parameter_window.h"
#include "circuit/values.h"
#include "support/app.h"
#include "toolkit/frame.h"

namespace {

using namespace support;
using circuit::CircuitParameters;

// Every value differs from the start values, and each from the others.
constexpr CircuitParameters Written{0.25L, 2e-4L, 3e-8L, 4.5L, 5e-3L, 6e-11L,
                                    70.0L, 8e-2L,  9e-12L, -0.375L, 12000.0L};

constexpr long double CircuitParameters::*Members[] = {
    &CircuitParameters::R1, &CircuitParameters::L1, &CircuitParameters::C1,
    &CircuitParameters::R2, &CircuitParameters::L2, &CircuitParameters::C2,
    &CircuitParameters::R3, &CircuitParameters::L3, &CircuitParameters::C3,
    &CircuitParameters::k12, &CircuitParameters::Vp};

struct Outcome {
  int Calls = 0;
  CircuitParameters Told{};  // the parameters as the hook found them
  CircuitParameters Read{};
  std::string Title;
  bool OnTop = false;
  Pixels Shown;
};

Outcome Seen;
const char* TitleGiven;  // nullptr: the form that keeps the title

void CountChange() {
  ++Seen.Calls;
  Seen.Told = app::WindowParameters();
}

void WriteAndLook() {
  app::ParametersChanged = CountChange;
  if (TitleGiven != nullptr) {
    app::WriteParameters(Written, TitleGiven);
  } else {
    app::WriteParameters(Written);
  }
  Seen.Read = app::WindowParameters();
  Seen.Title = app::FileTitle();
  Seen.OnTop = toolkit::TopWindow == app::ParameterWindow;
  Seen.Shown = Snap();
}

class AppParameterWindow : public AppTest {};

TEST_F(AppParameterWindow, WrittenParametersAreShownOnTopAndTheHookHearsOnce) {
  struct Case {
    const char* name;
    bool closedBefore;  // the window is closed when the parameters are written
    const char* title;
    const char* expectTitle;
  };
  const Case cases[] = {
      {.name = "open, under the design window", .closedBefore = false, .title = nullptr,
       .expectTitle = "kvr"},
      {.name = "closed, with a title", .closedBefore = true, .title = "m135",
       .expectTitle = "m135"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen = Outcome();
    TitleGiven = c.title;
    StartHost();
    ChooseOption(Design, ParameterTitle);  // the design window on top
    if (c.closedBefore) headless::Click(ParameterTitle.x, ParameterTitle.y, headless::Middle);
    headless::Move(5, 475);  // the pointer off every window
    headless::Call(WriteAndLook);
    // Closed and opened again, the window is drawn afresh from its Fields.
    headless::Click(ParameterTitle.x, ParameterTitle.y, headless::Middle);
    ChooseOption(Parameters, MessagesTitle);
    headless::Move(5, 475);
    headless::Call([] { EXPECT_EQ(DifferingPixels(Snap(), Seen.Shown), 0); });
    ChooseOption(Exit);
    ASSERT_EQ(RunProgram(), 0);

    EXPECT_EQ(Seen.Calls, 1);
    for (const auto member : Members) {
      EXPECT_EQ(Seen.Read.*member, Written.*member);
      EXPECT_EQ(Seen.Told.*member, Written.*member);
    }
    EXPECT_EQ(Seen.Title, c.expectTitle);
    EXPECT_TRUE(Seen.OnTop);
  }
}

}  // namespace
