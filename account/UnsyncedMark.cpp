/*
 * Builds the small button for a refused row and gives it a tap handler that opens an alert with
 * the reason. The text is fixed when the mark is made, so a new reason needs a new mark.
 */
#include "account/UnsyncedMark.h"

#include "account/SyncRefusals.h"
#include "platform/ui/controllers/AlertView.h"

namespace tavemo {

using namespace platform::ui;

std::shared_ptr<Button> unsyncedMark(const Point& origin, const std::string& reason) {
  auto mark = std::make_shared<Button>(ButtonType::Custom, Rect{origin.x, origin.y, 48, 20});
  mark->setTitle("未同步");
  mark->setTitleColor(Color::rgb(204, 51, 34));
  mark->setTitleFont(Font::systemFontOfSize(12));
  mark->setBackgroundColor(Color::rgb(253, 236, 232));
  mark->setCornerRadius(4);
  const std::string explanation = SyncRefusals::explanation(reason);
  // Captured by copy, because the tap comes after this function and its locals are gone.
  mark->addTarget(ControlEventTouchUpInside, [explanation](Control&) {
    auto alert = std::make_shared<AlertView>(explanation, "", std::weak_ptr<AlertViewDelegate>(),
                                             std::optional<std::string>("知道了"), std::vector<std::string>{});
    alert->show();
  });
  return mark;
}

}  // namespace tavemo
