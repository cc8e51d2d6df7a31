#include "tools/picturegen/Drawings.h"
#include "tools/picturegen/Palette.h"

namespace tavemo::picturegen {

// A thin rule across the row with a short green stroke at its centre.
void drawSceneSeparator(Canvas& c, Size s) {
  c.fillRect({20, s.height / 2, s.width - 40, 1}, palette::linenDark());
  c.fillRect({s.width / 2 - 15, s.height / 2 - 1, 30, 3}, palette::greenLight());
}

// Three small green squares in a row: the end of a guide's contents.
void drawSceneEndMark(Canvas& c, Size s) {
  for (int i = -1; i <= 1; ++i)
    c.fillRect({s.width / 2 + i * 14 - 3, s.height / 2 - 3, 6, 6}, i == 0 ? palette::green() : palette::greenPale());
}

}  // namespace tavemo::picturegen
