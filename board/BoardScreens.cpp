/*
 * Registers one pushed screen that shows two item lists under a title, building its controller
 * from the JSON text in the request and answering null when that text is no object.
 */
#include "board/BoardScreens.h"

#include "board/YijiDetailViewController.h"

namespace tavemo {

using namespace platform::ui;

namespace {

std::shared_ptr<YijiDetailViewController> detailFor(const Json& yi, const Json& ji, const std::string& name,
                                                    const std::string& yijiType) {
  auto detail = std::make_shared<YijiDetailViewController>();
  // The pair always holds two arrays, yi first: a value that is no array becomes an empty list, so
  // a yi list of one item and no ji gives [[item], []].
  detail->contents = Json::array({yi.is_array() ? yi : Json::array(), ji.is_array() ? ji : Json::array()});
  detail->setTitle(name);
  detail->yijiType = yijiType;
  return detail;
}

}  // namespace

void registerBoardScreens(ScreenRegistry& registry) {
  registry.add("yijiDetail", ScreenPresentation::Push, [](const ScreenRequest& request) -> std::shared_ptr<ViewController> {
    auto object = parseJson(request.argument);
    if (!object || !object->is_object()) return nullptr;
    return detailFor((*object)["yi"], (*object)["ji"], stringForKey(*object, "name"), "");
  });
}

}  // namespace tavemo
