// The "Show" choice of the "Waveforms" window pressed as a user presses it: a response's trace
// leaves the canvas and comes back, and the picture with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/waveform_plot.h"
#include "app/waveforms.h"
#include "platform/headless.h"
#include "support/app.h"

namespace {

using namespace support;

constexpr Point WaveformsClient{10 + 5, 40 + 22};
constexpr Point WaveformsTitle{320, 50};
// The canvas interior at the window's start size, on the screen.
constexpr int Left = WaveformsClient.x + 1, Top = WaveformsClient.y + 107;
constexpr int Right = Left + 609 - 1, Bottom = Top + 296 - 1;

Point ShowItem(int item) {
  return ChoiceItem(WaveformsClient, 0, 15, "Show", {"Vc1", "Vc2", "Vc3", "Il1", "Il2", "Il3"},
                    item);
}

// The colours of the traces, Vc1 to Il3.
constexpr int TraceColour[app::PlotResponseCount] = {1, 2, 4, 5, 6, 3};

struct Look {
  int Shown;
  int Traces[app::PlotResponseCount];  // pixels of each trace's colour on the canvas
  std::uint64_t Sum;
};
// The canvas before the press, after it and after a second press.
Look Looks[3];
int Looked, Item;

void TakeLook() {
  Look& look = Looks[Looked];
  look.Shown = app::ShowChoice->List.Selection;
  for (int r = 0; r < app::PlotResponseCount; ++r) {
    look.Traces[r] = CountColour(Left, Top, Right, Bottom, TraceColour[r]);
  }
  look.Sum = Checksum(Left, Top, Right, Bottom);
  Shot("waveform_show_" + std::to_string(Item) + "_" + std::to_string(Looked));
  ++Looked;
}

void LookAtTheCanvas() {
  headless::Move(5, 475);  // the pointer off the canvas
  headless::Call(TakeLook);
}

class AppWaveformShow : public AppTest {};

TEST_F(AppWaveformShow, APressHidesAResponseAndASecondShowsItAgain) {
  for (int item = 1; item <= app::PlotResponseCount; ++item) {
    SCOPED_TRACE(item);
    const int r = item - 1;
    Looked = 0;
    Item = item;
    StartHost();
    ChooseOption(Waveforms);
    LookAtTheCanvas();
    Click(ShowItem(item));
    LookAtTheCanvas();
    Click(ShowItem(item));
    LookAtTheCanvas();
    ChooseOption(Exit, WaveformsTitle);
    ASSERT_EQ(RunProgram(), 0);

    const int bit = 1 << r;
    EXPECT_EQ(Looks[0].Shown, app::AllResponsesShown);
    EXPECT_EQ(Looks[1].Shown, app::AllResponsesShown & ~bit);
    EXPECT_EQ(Looks[2].Shown, app::AllResponsesShown);
    // The trace, drawn over many columns, goes with its legend; no other is drawn in its colour.
    EXPECT_GT(Looks[0].Traces[r], 300);
    EXPECT_EQ(Looks[1].Traces[r], 0);
    // The others stay; those of the other panel are not moved at all.
    for (int other = 0; other < app::PlotResponseCount; ++other) {
      if (other == r) continue;
      EXPECT_GT(Looks[1].Traces[other], 100) << other;
      if ((other < 3) != (r < 3)) {
        EXPECT_EQ(Looks[1].Traces[other], Looks[0].Traces[other]) << other;
      }
    }
    // Shown again, the picture is the first one, pixel for pixel.
    EXPECT_EQ(Looks[2].Sum, Looks[0].Sum);
  }
}

}  // namespace
