/*
 * Binds the name "family" to a factory that builds a new list screen per request, ignoring the
 * request's contents.
 */
#include "family/FamilyScreens.h"

#include "family/RelationsViewController.h"

namespace tavemo {

using namespace platform::ui;

void registerFamilyScreens(ScreenRegistry& registry) {
  registry.add("family", ScreenPresentation::Push, [](const ScreenRequest&) -> std::shared_ptr<ViewController> {
    return std::make_shared<RelationsViewController>();
  });
}

}  // namespace tavemo
