#pragma once
// The family screens' alerts: a title, an optional message, buttons and a tag, shown at once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/AlertView.h"

namespace tavemo {

inline std::shared_ptr<platform::ui::AlertView> showFamilyAlert(
    const std::string& title, const std::string& message, std::optional<std::string> cancel,
    std::vector<std::string> others = {}, std::weak_ptr<platform::ui::AlertViewDelegate> delegate = {}, int tag = 0) {
  auto alert = std::make_shared<platform::ui::AlertView>(title, message, std::move(delegate), std::move(cancel),
                                                         std::move(others));
  alert->setTag(tag);
  alert->show();
  return alert;
}

}  // namespace tavemo
