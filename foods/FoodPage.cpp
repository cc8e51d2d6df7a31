/*
 * Builds a complete HTML page as one string from a food's JSON item. head() supplies the fixed
 * opening and leaves one div open; html() adds the advice sections to it, then closes it and opens
 * a second div if the item carries background texts, and ends whichever is open. Item texts pass
 * through escapeHtml on their way into markup, and the message text through messageLink into an
 * attribute.
 */
#include "foods/FoodPage.h"

#include "common/TextConventions.h"
#include "protocol/UrlEscaping.h"

namespace tavemo {

namespace {

// Class names here must match those html() writes. Section width plus side padding, 290 + 15 + 15,
// fills the 320 of the viewport. Of the flag classes, flag1 to flag3 have colours; another number
// falls back to the gray mark.
constexpr const char* kStyle = R"CSS(
* { margin: 0; padding: 0; }
body { width: 320px; font-family: sans-serif; font-size: 12px; color: #333; background: #fff; }
section { display: block; width: 290px; padding: 5px 15px 15px 15px; font-size: 15px; line-height: 170%; }
.recommendation section { border-bottom: 1px solid #ddd; }
h2 { display: block; width: 290px; font-size: 16px; font-weight: bold; color: #444; line-height: 170%; }
h2 a { float: right; background: #999; color: #fff; font-size: 14px; font-weight: normal; text-decoration: none;
       padding: 0 8px; border-radius: 4px; line-height: 170%; margin-top: 3px; }
mark { background: #999; color: #fff; padding: 0 5px; border-radius: 4px; }
article { display: block; }
.flag1 h2 { color: #1A7A10; }
.flag1 mark { background: #1A7A10; text-shadow: 0 -1px 0 #4D7204; }
.flag2 h2 { color: #DB842B; }
.flag2 mark { background: #DB842B; text-shadow: 0 -1px 0 #A86621; }
.flag3 h2 { color: #DF3F29; }
.flag3 mark { background: #DF3F29; text-shadow: 0 -1px 0 #A42E1E; }
.notice_red { display: inline-block; background: #B94A48; color: #fff; padding: 0 6px; border-radius: 4px;
              font-size: 14px; font-weight: bold; line-height: 170%; }
.moreinfo { background: #EEE; }
.height5 { height: 5px; }
.height10 { height: 10px; }
.height15 { height: 15px; }
)CSS";

// Gives an empty string for a non-object or an absent key, so callers need not check first.
std::string textOf(const Json& item, const char* key) {
  if (!item.is_object() || !item.contains(key)) return {};
  return jsonString(item.at(key));
}

}  // namespace

// The qualifier is needed: an unqualified call would find this member and recurse without end.
std::string FoodPage::escapeHtml(std::string_view text) { return tavemo::escapeHtml(text); }

std::string FoodPage::messageLink(const std::string& message) {
  // The percent escape keeps ' and &, which would end the attribute or start an entity.
  std::string escaped;
  for (char c : percentEscape(message)) {
    if (c == '\'') escaped += "%27";
    else if (c == '&') escaped += "%26";
    else escaped += c;
  }
  return std::string("<a href='") + kMessageScheme + ":" + escaped + "'>发短信</a>";
}

const std::string& FoodPage::head() {
  // Built on the first call and kept, as nothing in it depends on the food.
  static const std::string text =
      std::string("<!DOCTYPE html><html><head><meta charset='utf-8'>"
                  "<meta name='viewport' content='width=320, user-scalable=no'><style>") +
      kStyle +
      "</style><script>document.documentElement.style.webkitTouchCallout='none';"
      "document.documentElement.style.webkitUserSelect='none';</script></head>"
      "<body><div class='recommendation'>";
  return text;
}

std::string FoodPage::html(const Json& foodInfo, const std::string& title, bool canSendMessages,
                           const std::string& appName) {
  std::string page = head();
  const Json* advices = foodInfo.is_object() ? objectForKeyNotNull(foodInfo, "advices") : nullptr;
  if (advices && advices->is_array() && !advices->empty()) {
    page += "<div class='height5'></div>";
    for (const Json& advice : *advices) {
      // Only a number reaches the class attribute. The text "2" gives flag2; text that stoi cannot
      // read, or a number out of its range, leaves 0, which has no style rule of its own.
      int color = 0;
      try {
        color = std::stoi(textOf(advice, "color"));
      } catch (...) {
      }
      std::string link;
      if (canSendMessages)
        link = messageLink(textOf(advice, "msgtag") + title + "：" + textOf(advice, "description") + "-发自" + appName);
      page += "<section class='flag" + std::to_string(color) + "'><h2><mark>" + escapeHtml(textOf(advice, "tag")) +
              "</mark> " + link + escapeHtml(textOf(advice, "title")) + "</h2><article>" +
              escapeHtml(textOf(advice, "description")) + "</article></section>";
    }
  }
  bool hasInfo = false;
  for (const char* key : {"description", "nutrition", "choose", "avoid"})
    hasInfo |= foodInfo.is_object() && foodInfo.contains(key);
  if (hasInfo) {
    // The first closing tag ends the recommendation div that head() opened; the closing tag at the
    // end of the page then ends this new div instead, so the tags balance either way.
    page += "</div><div class='moreinfo' ><div class='height10'></div>";
    struct Entry {
      const char* key;
      const char* heading;
      bool notice;
    } entries[] = {{"choose", "选购指南", false},
                   {"avoid", "食用禁忌", true},
                   {"nutrition", "营养说明", false},
                   {"description", "基本信息", false}};
    for (const auto& e : entries) {
      std::string text = textOf(foodInfo, e.key);
      if (text.empty()) continue;
      page += e.notice ? std::string("<section><span class='notice_red'>") + e.heading + "</span>"
                       : std::string("<section><h2>") + e.heading + "</h2>";
      page += "<article>" + escapeHtml(text) + "</article></section>";
    }
  }
  page += "<div class='height10'></div></div></body></html>";
  return page;
}

}  // namespace tavemo
