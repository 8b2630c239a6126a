// The "Options" menu's dispatch acts on the items of its table only: any other Selection, which
// the menu itself never chooses, does nothing.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "app/options.h"
#include "support/app.h"
#include "toolkit/frame.h"
#include "toolkit/windows.h"

namespace {

using namespace support;

bool Unchanged;

void ChooseOutsideTheItems() {
  const toolkit::Control* top = toolkit::TopWindow;
  const std::string log = LogText();
  Unchanged = true;
  const auto past = static_cast<std::int16_t>(std::size(app::OptionsItems) + 1);
  for (const std::int16_t selection : {std::int16_t{0}, past, std::int16_t{-1}}) {
    app::OptionsMenu->List.Selection = selection;
    app::OptionsMenu->Action(*app::OptionsMenu);
    Unchanged = Unchanged && !toolkit::ExitRequested && toolkit::TopWindow == top &&
                LogText() == log;
  }
}

class AppOptions : public AppTest {};

TEST_F(AppOptions, ASelectionOutsideTheItemsDoesNothing) {
  StartHost();
  headless::Call(ChooseOutsideTheItems);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_TRUE(Unchanged);
}

}  // namespace
