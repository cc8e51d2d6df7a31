#pragma once
// The web page of one food, built on the device from its item: the advice sections, each
// with an optional text-message link, then the buying guide, taboos, nutrition and basics.
// Every server text is HTML-escaped, and the message inside a link is percent-escaped, so
// no text can add markup or leave its attribute.

#include <string>
#include <string_view>

#include "common/Json.h"

namespace tavemo {

class FoodPage {
 public:
  // `title` is the food's name as the screen shows it; `appName` ends each message.
  static std::string html(const Json& foodInfo, const std::string& title, bool canSendMessages,
                          const std::string& appName);
  // The fixed head: viewport, style sheet, call-out switch, up to the opening of the advices.
  static const std::string& head();
  static std::string escapeHtml(std::string_view text);
  // The link that hands "msgtag + title：description-发自<app>" to the message composer.
  static std::string messageLink(const std::string& message);
  static constexpr const char* kMessageScheme = "kxscenesendmsg";
};

}  // namespace tavemo
