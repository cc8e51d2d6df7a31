#include "board/BoardScreens.h"

#include <any>
#include <map>

#include "board/YijiBoardViewController.h"
#include "board/YijiDetailViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"

namespace tavemo {

using namespace platform::ui;

namespace {

std::shared_ptr<YijiDetailViewController> detailFor(const Json& yi, const Json& ji, const std::string& name,
                                                    const std::string& yijiType) {
  auto detail = std::make_shared<YijiDetailViewController>();
  detail->contents = Json::array({yi.is_array() ? yi : Json::array(), ji.is_array() ? ji : Json::array()});
  detail->setTitle(name);
  detail->yijiType = yijiType;
  return detail;
}

// The strip at the top of an otherwise empty screen, standing in for the main screen's host
// until that screen embeds it; it opens the detail as the main screen does.
class BoardHostViewController : public ViewController {
 public:
  void viewDidLoad() override {
    setTitle("宜忌");
    view()->setBackgroundColor(Color::rgb(245, 245, 240));
    strip_ = std::make_shared<YijiBoardViewController>();
    addChildViewController(strip_);
    view()->addSubview(strip_->view());
    std::weak_ptr<BoardHostViewController> weak = weakSelf<BoardHostViewController>();
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        "pushtoYijiDetail", [weak](const platform::Notification& note) {
          auto self = weak.lock();
          const auto* object = std::any_cast<std::map<std::string, std::any>>(&note.object);
          if (!self || !object || object->empty() || !self->isVisible()) return;
          auto text = [&](const char* key) {
            auto it = object->find(key);
            const auto* value = it == object->end() ? nullptr : std::any_cast<std::string>(&it->second);
            return value ? *value : std::string();
          };
          auto list = [&](const char* key) {
            auto it = object->find(key);
            const auto* value = it == object->end() ? nullptr : std::any_cast<Json>(&it->second);
            return value ? *value : Json::array();
          };
          if (auto navigation = self->navigationController())
            navigation->pushViewController(detailFor(list("yi"), list("ji"), text("name"), text("yijiType")), true);
        });
  }

 private:
  std::shared_ptr<YijiBoardViewController> strip_;
  std::shared_ptr<platform::Observation> observer_;
};

}  // namespace

void registerBoardScreens(ScreenRegistry& registry) {
  registry.add("board", ScreenPresentation::Push,
               [](const ScreenRequest&) -> std::shared_ptr<ViewController> {
                 // The board is the signed-in user's; without one there is nobody to show.
                 if (!User::isAlreadyLoggedIn()) return nullptr;
                 return std::make_shared<BoardHostViewController>();
               });
  registry.add("yijiDetail", ScreenPresentation::Push, [](const ScreenRequest& request) -> std::shared_ptr<ViewController> {
    auto object = parseJson(request.argument);
    if (!object || !object->is_object()) return nullptr;
    return detailFor((*object)["yi"], (*object)["ji"], stringForKey(*object, "name"), "");
  });
}

}  // namespace tavemo
