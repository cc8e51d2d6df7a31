// "tavemo.food.getAdvices", "tavemo.food.moreAdvices", "tavemo.foodsearch.getbyword" and
// "tavemo.recipe.get": the food lists and recipes, chosen for the people of "userinfo".

#include "common/TextConventions.h"
#include "server/catalog/FoodCatalog.h"
#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"

namespace tavemo::server {

namespace {

constexpr const char* kNoContent = "食物资料暂时无法读取，请稍后再试";
constexpr const char* kBadPeople = "人员信息格式不对";
constexpr const char* kNoPeople = "请先选择为谁推荐";
constexpr const char* kBadCategory = "没有这个食物分类";
constexpr const char* kBadPage = "页码不对";
constexpr const char* kBadCollection = "没有这个菜谱分类";
// Longer than any food name or alias; a longer keyword cannot match and is not searched.
constexpr std::size_t kMaxKeyword = 64;
// Far beyond the last page of any list.
constexpr std::int64_t kMaxPage = 10000;

// A null result means `packet` already holds the failure answer, so callers just return. Whatever
// `error` receives stays here; the client gets only the fixed text.
std::shared_ptr<const FoodCatalog> catalogFor(const RequestContext& context, Json& packet) {
  std::string error;
  auto catalog = FoodCatalog::forContent(context.contentDir, error);
  if (!catalog) packet = failurePacket(kNoContent);
  return catalog;
}

// The people of "userinfo"; false with a failure packet when they are missing or malformed.
bool peopleOf(const RequestContext& context, Json& packet, std::vector<FoodCatalog::Person>& people) {
  auto parsed = FoodCatalog::parsePeople(context.request.parameter("userinfo"));
  if (!parsed) {
    packet = failurePacket(kBadPeople);
    return false;
  }
  // Written only after a successful parse. An empty list still passes here: the advice methods
  // refuse it themselves, while search and recipes hand it on to the catalog.
  people = std::move(*parsed);
  return true;
}

// Serves both advice methods. The checks run in the order catalog, people, category, page, and the
// first to fail fills `packet` and ends the call.
void advices(const RequestContext& context, Json& packet, bool paged) {
  auto catalog = catalogFor(context, packet);
  if (!catalog) return;
  std::vector<FoodCatalog::Person> people;
  if (!peopleOf(context, packet, people)) return;
  if (people.empty()) {
    packet = failurePacket(kNoPeople);
    return;
  }
  auto cid = parseInteger(context.request.parameter("cid"));
  // The null test must come first because the others dereference `cid`, and the range test
  // precedes the cast so that narrowing to int cannot change the value.
  if (!cid || *cid < 0 || *cid > 1000000 || !catalog->hasCategory(static_cast<int>(*cid))) {
    packet = failurePacket(kBadCategory);
    return;
  }
  // Without paging the answer is page 0 and any "page" parameter is ignored, so moreAdvices with
  // page 0 makes the same catalog call as getAdvices.
  std::int64_t page = 0;
  if (paged) {
    auto asked = parseInteger(context.request.parameter("page"));
    if (!asked || *asked < 0 || *asked > kMaxPage) {
      packet = failurePacket(kBadPage);
      return;
    }
    page = *asked;
  }
  int month = static_cast<int>(intValue(localTimeText(context.instant, "%m")));
  packet = successPacket(catalog->advicePage(static_cast<int>(*cid), people, static_cast<int>(page), month));
}

}  // namespace

void handleFoodAdvices(const RequestContext& context, Json& packet) { advices(context, packet, false); }

void handleMoreFoodAdvices(const RequestContext& context, Json& packet) { advices(context, packet, true); }

void handleFoodSearch(const RequestContext& context, Json& packet) {
  auto catalog = catalogFor(context, packet);
  if (!catalog) return;
  std::vector<FoodCatalog::Person> people;
  if (!peopleOf(context, packet, people)) return;
  std::string keyword = trim(context.request.parameter("keyword"));
  // The size is in bytes, after trimming: 21 three-byte characters (63) are kept, 22 (66) are not.
  // An overlong keyword becomes an empty one, so the request still gets a success packet.
  if (keyword.size() > kMaxKeyword) keyword.clear();
  packet = successPacket(catalog->search(keyword, people));
}

void handleRecipes(const RequestContext& context, Json& packet) {
  auto catalog = catalogFor(context, packet);
  if (!catalog) return;
  std::vector<FoodCatalog::Person> people;
  if (!peopleOf(context, packet, people)) return;
  // Unlike the advice methods' numeric "cid", this one stays text and is looked up exactly as
  // sent.
  std::string collection = context.request.parameter("cid");
  if (!catalog->hasCollection(collection)) {
    packet = failurePacket(kBadCollection);
    return;
  }
  packet = successPacket(catalog->recipes(collection, people, context.baseUrl));
}

}  // namespace tavemo::server
