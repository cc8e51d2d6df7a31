/*
 * Turns a scene document into a Scene in one pass from the outside in: text to JSON, JSON to the
 * scene, then its pages, and for a page its header pictures and content rows. The scene id is read
 * first because it is handed down to pages, pictures and rows, which need it later to find their
 * files. The parser holds no state, so its entry points can be used separately. A broken part is
 * skipped or left at its default while the rest of the document is still read.
 */
#include "scenes/SceneParser.h"

#include "platform/foundation/Analytics.h"
#include "scenes/ScenePageIndex.h"
#include "scenes/ScenePageText.h"
#include "scenes/SceneValues.h"

namespace tavemo {

namespace {

// Returns the value under the key if it has exactly the wanted type, else a shared null value.
// Iterating over that null gives no elements, so callers can loop over the result without a test.
// A found value is a reference into the given object and must not outlive it.
const Json& member(const Json& object, const std::string& key, Json::value_t type) {
  static const Json none;
  const Json* value = objectForKeyNotNull(object, key);
  return value && value->type() == type ? *value : none;
}

// Shared by header pictures, picture rows and symbols. Nothing is loaded here; a width or height
// of 0 makes getSize ask the picture itself later.
std::shared_ptr<ScenePageImage> picture(const std::string& sceneID, int type, std::string imageName, double width,
                                        double height) {
  auto image = std::make_shared<ScenePageImage>();
  image->sceneID = sceneID;
  image->contentType = type;
  image->imageName = std::move(imageName);
  image->imageWidth = width;
  image->imageHeight = height;
  return image;
}

std::shared_ptr<ScenePageContentProtocol> textContent(const Json& dictionary, const std::string& sceneID, int type) {
  // The constructor applies the default font and paddings for the type, so the custom style below
  // has to come after it.
  auto text = std::make_shared<ScenePageText>(type);
  text->sceneID = sceneID;
  text->content = sceneText(dictionary, "content");
  // A custom style replaces all four paddings together: one that the document leaves out takes the
  // default of sceneNumber and not the 15 or 20 of the font table.
  if ((type == 101 || type == 102) && sceneBool(dictionary, "isCustomedStyle")) {
    text->paddingTop = sceneNumber(dictionary, "paddingTop");
    text->paddingBottom = sceneNumber(dictionary, "paddingBottom");
    text->paddingLeft = sceneNumber(dictionary, "paddingLeft");
    text->paddingRight = sceneNumber(dictionary, "paddingRight");
    text->fontSize = sceneInteger(dictionary, "fontSize");
    text->isBold = sceneBool(dictionary, "isBold");
    // Builds the font from fontSize and isBold, so both must have been read by now.
    text->setFont();
  }
  return text;
}

std::shared_ptr<ScenePageContentProtocol> indexContent(const Json& dictionary, const std::string& sceneID) {
  // The constructor already sets type 301 and its fonts, so the type is not assigned again.
  auto index = std::make_shared<ScenePageIndex>();
  index->sceneID = sceneID;
  index->content = sceneText(dictionary, "content");
  index->subContent = sceneText(dictionary, "subContent");
  index->imageName = sceneText(dictionary, "image");
  index->targetGroupNum = sceneText(dictionary, "targetGroupNum");
  index->targetGroupTitle = sceneText(dictionary, "targetGroupTitle");
  return index;
}

std::shared_ptr<ScenePageContentProtocol> symbolContent(const Json& dictionary, const std::string& sceneID) {
  const std::string symbol = sceneText(dictionary, "content");
  std::string imageName;
  if (symbol == "line") {
    imageName = "separa_line.png";
  } else if (symbol == "eof") {
    imageName = "sence_contents_EOF.png";
  } else {
    // An unknown symbol is reported but still yields a row, one with an empty picture name, so the
    // page keeps its place for it.
    platform::Analytics::shared().logError("-2003", "Unkown symbol:<" + symbol + ">!");
  }
  // The zero size lets the bundled picture's own size decide the height of the row.
  return picture(sceneID, 10000, std::move(imageName), 0, 0);
}

}  // namespace

std::optional<Json> SceneParser::getSceneDicFromJsonString(std::string_view text) { return parseJson(text); }

std::optional<Scene> SceneParser::getSceneFromJsonString(std::string_view text) {
  const auto dictionary = getSceneDicFromJsonString(text);
  if (!dictionary) return std::nullopt;
  return getSceneFromDictionary(*dictionary);
}

std::optional<Scene> SceneParser::getSceneFromDictionary(const Json& dictionary) {
  // An empty object is treated like a missing document, so a caller does not receive a scene
  // without any pages.
  if (!dictionary.is_object() || dictionary.empty()) return std::nullopt;
  Scene scene;
  scene.sceneID = sceneText(dictionary, "sceneId");
  scene.sceneTitle = sceneText(dictionary, "sceneTitle");
  scene.rootGroupNum = sceneText(dictionary, "rootGroupNum");
  for (const auto& [key, pageKeys] : member(dictionary, "groups", Json::value_t::object).items()) {
    // Creates the entry before the type check, so a group whose value is not an array still
    // exists, with no pages. From ["p1", 5, "p2"] the group gets p1 and p2 in that order.
    auto& keys = scene.groups[key];
    if (!pageKeys.is_array()) continue;
    for (const auto& pageKey : pageKeys)
      if (pageKey.is_string()) keys.push_back(pageKey.get<std::string>());
  }
  scene.needPageBounces = sceneBool(dictionary, "needPageBounces");
  scene.needPageController = sceneBool(dictionary, "needPageController");
  scene.needPaging = sceneBool(dictionary, "needPaging");
  // Pages are stored under their key in the document, the same kind of key that the groups list;
  // the pageID inside the page is not used for this.
  for (const auto& [key, page] : member(dictionary, "pages", Json::value_t::object).items())
    if (page.is_object()) scene.pages.emplace(key, getScenePageFromDic(page, scene.sceneID));
  return scene;
}

ScenePage SceneParser::getScenePageFromDic(const Json& dictionary, const std::string& sceneID) {
  ScenePage page;
  page.sceneID = sceneID;
  page.pageID = sceneText(dictionary, "pageID");
  page.pageType = sceneInteger(dictionary, "pageType");
  // Tested for presence first because the model's default is true: a document that leaves the key
  // out keeps the bar hidden instead of getting the false of a missing value.
  if (objectForKeyNotNull(dictionary, "isNavigationBarHidden"))
    page.isNavigationBarHidden = sceneBool(dictionary, "isNavigationBarHidden");
  page.needScrollBar = sceneBool(dictionary, "needScrollBar");

  const Json& header = member(dictionary, "headerImages", Json::value_t::object);
  // Read before the pictures, which take it as their height. With a height of 180 they measure 320
  // × 180; with 0 they fall back to their own size.
  page.headerHeight = sceneInteger(header, "height");
  for (const auto& reference : member(header, "imgs", Json::value_t::array))
    if (reference.is_string())
      page.headerImages.push_back(picture(sceneID, 10001, reference.get<std::string>(), 320, page.headerHeight));
  page.footerStyle = sceneInteger(header, "footerStyle");
  page.borderStyle = sceneInteger(header, "borderStyle");
  page.animationSpan = sceneInteger(header, "animationSpan");
  page.mask = sceneText(header, "mask");

  // Rows of an unknown type come back null and are left out, so the page holds no null rows and
  // the others keep their order.
  for (const auto& content : member(dictionary, "contents", Json::value_t::array))
    if (auto parsed = getContentFromDic(content, sceneID)) page.contents.push_back(std::move(parsed));

  const Json& goods = member(dictionary, "goodslist", Json::value_t::array);
  // A missing or mistyped list comes back as null, so the test leaves goodsList as the empty array
  // it starts as.
  if (goods.is_array()) page.goodsList = goods;
  const Json& like = member(dictionary, "ilike", Json::value_t::object);
  page.iLikeIsShow = sceneBool(like, "isShow");
  page.iLikePosition = {sceneNumber(like, "x"), sceneNumber(like, "y")};
  page.iLikeTitle = sceneText(like, "title");
  return page;
}

std::shared_ptr<ScenePageContentProtocol> SceneParser::getContentFromDic(const Json& dictionary,
                                                                         const std::string& sceneID) {
  const int type = sceneInteger(dictionary, "contentType");
  switch (type) {
    case 1:
    case 101:
    case 102:
    case 201:
      return textContent(dictionary, sceneID, type);
    case 301:
      return indexContent(dictionary, sceneID);
    case 10001:
      // Unlike header pictures, a picture row takes both measures from its own entry; if either is
      // missing, the size of the picture itself counts.
      return picture(sceneID, type, sceneText(dictionary, "image"), sceneNumber(dictionary, "imageWidth"),
                     sceneNumber(dictionary, "imageHeight"));
    case 10000:
      return symbolContent(dictionary, sceneID);
    default:
      platform::Analytics::shared().logError("-2001", "Unkown Content Type:<" + std::to_string(type) + ">!");
      return nullptr;
  }
}

}  // namespace tavemo
