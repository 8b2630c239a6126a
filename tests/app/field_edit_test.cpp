// Editing a Field of the application: what the redraw after the edit leaves on the screen.
#include <gtest/gtest.h>

#include "app/parameter_window.h"
#include "platform/headless.h"
#include "support/app.h"
#include "toolkit/startup.h"

namespace {

using namespace support;

class AppFieldEdit : public AppTest {};

// The pixel columns of R1's value box, from the last cell of the editor to beyond the box.
std::uint8_t LastCellColumns[2][8];
void SeeLastCellColumns() {
  const toolkit::Control& field = *app::R1Field;
  const int right = ParameterClient.x + field.X + field.Width - 2;  // the editor's last column
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 2; ++column) {
      LastCellColumns[column][row] = headless::Pixel(right + column, ParameterClient.y + field.Y + row);
    }
  }
}

// With the cursor in the last cell of the box (the text as long as the box is wide), the
// cursor's last pixel column is cleared with the rest when the value is drawn again.
TEST_F(AppFieldEdit, TheRedrawClearsTheCursorsLastColumn) {
  StartHost();
  TypeInto(ParameterField(0), std::string(25, '1'));
  headless::Call(SeeLastCellColumns);
  ChooseOption(Exit);
  ASSERT_EQ(RunProgram(), 0);
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(LastCellColumns[0][row], toolkit::FaceColor) << "row " << row;
    EXPECT_EQ(LastCellColumns[1][row], toolkit::FaceColor) << "row " << row;
  }
}

}  // namespace
