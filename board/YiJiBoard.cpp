/*
 * Requests the daily board, turns its JSON answer into a YijiBoardContext and passes that to the
 * delegate. Starting a request first prunes old stored answers if the day has changed, then builds
 * the URL and sends it with a policy that prefers a stored answer. On completion the body is
 * parsed, a good board replaces currentContext, and the delegate is told either way. The URL ties
 * these steps together: its hour and date decide which stored answer matches and which ones
 * pruning removes.
 */
#include "board/YiJiBoard.h"

#include "net/HiRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ResponseCache.h"

namespace tavemo {

namespace {

constexpr const char* kDegrees = "℃";

// The value at "a.b" inside `data`, as text.
std::string textAt(const Json& data, const char* outer, const char* inner) {
  // A missing group and a missing value both read as empty text, so one absent field does not cost
  // the whole board.
  const Json* group = objectForKeyNotNull(data, outer);
  return group ? stringForKey(*group, inner) : std::string();
}

// The items of one list: only objects can carry a title and an explanation.
Json itemsAt(const Json& data, const char* kind) {
  Json items = Json::array();
  const Json* yiji = objectForKeyNotNull(data, "yiji");
  const Json* list = yiji ? objectForKeyNotNull(*yiji, kind) : nullptr;
  // A missing or malformed list becomes an empty array rather than a failure, and its sentence is
  // then empty.
  if (!list || !list->is_array()) return items;
  for (const Json& item : *list)
    if (item.is_object()) items.push_back(item);
  return items;
}

bool isBoardUrl(const std::string& url) {
  // The "&" on both sides makes the match exact, so a method whose name merely begins with this
  // one is not taken for a board.
  return url.find(std::string("&method=") + YiJiBoard::kMethod + "&") != std::string::npos;
}

// Stored answers of past days are pruned once per day and process: their URLs hold the day.
// Boards start on the main thread only.
struct LastPrunedDay {
  // Empty at first, so the first start prunes.
  std::string day;
};

HiRequest boardRequest(const BoardQuery& query) {
  HiRequest request;
  request.setMethod(YiJiBoard::kMethod);
  request.setParameterForKey("uid", query.uid);
  request.setParameterForKey("rid", query.rid);
  request.setParameterForKey("disease", query.disease);
  request.setParameterForKey("tizhi", query.tizhi);
  request.setParameterForKey("gender", query.gender);
  request.setParameterForKey("birthday", query.birthday);
  request.setParameterForKey("cityname", query.cityName);
  request.setParameterForKey("provincename", query.provinceName);
  request.setParameterForKey("countryname", query.countryName);
  // "%H" gives 00 to 23. An answer stored at 09:59 sits under hour 09, and a request at 10:00 has
  // another URL and misses it.
  request.setParameterForKey("hour", localTimeText(platform::Clock::currentTime(), "%H"));
  request.makeCacheableURL();
  return request;
}

}  // namespace

std::string YiJiBoard::packedIntoSentence(const Json& items) {
  std::string sentence;
  if (!items.is_array()) return sentence;
  for (std::size_t i = 0; i < items.size(); ++i) {
    sentence += stringForKey(items[i], "title");
    // Titles "A" and "B" give "A，B。": the comma follows each item but the last, which gets the
    // full stop. An item with an empty title still adds its mark.
    sentence += i + 1 < items.size() ? "，" : "。";
  }
  return sentence;
}

std::shared_ptr<YijiBoardContext> YiJiBoard::contextFromAnswer(std::string_view body, TimePoint now) {
  // Checked before parsing, so an oversized body costs no parse.
  if (body.size() > kMaxAnswerBytes) return nullptr;
  std::optional<Json> packet = parseJson(body);
  if (!packet || !packet->is_object()) return nullptr;
  if (stringForKey(*packet, "status") == "failure") return nullptr;
  const Json* data = objectForKeyNotNull(*packet, "data");
  // An empty "data" object is refused too; otherwise it would yield a board with no content that
  // replaces a good one.
  if (!data || data->empty() || !data->is_object()) return nullptr;

  auto context = std::make_shared<YijiBoardContext>();
  // In the answer's "yiji" group, key "1" holds the yi items and "2" the ji items.
  context->yiContent = itemsAt(*data, "1");
  context->jiContent = itemsAt(*data, "2");
  context->yiTitle = packedIntoSentence(context->yiContent);
  context->jiTitle = packedIntoSentence(context->jiContent);
  context->cityName = stringForKey(*data, "city");
  context->cityPinYin = stringForKey(*data, "cityPinyin");
  context->todayWeather = textAt(*data, "today", "weatherTitle");
  context->todayTemperature = textAt(*data, "today", "nowTemp") + kDegrees;
  context->tomorrowLowTemperature = textAt(*data, "tomorrow", "lowTemp") + kDegrees;
  context->tomorrowHighTemperature = textAt(*data, "tomorrow", "highTemp") + kDegrees;
  context->todayMark = textAt(*data, "today", "weatherId");
  context->tomorrowMark = textAt(*data, "tomorrow", "weatherId");
  context->tomorrowWeather = textAt(*data, "tomorrow", "weatherTitle");
  // The time comes from the caller, so a stored answer is stamped with the moment it was
  // delivered, not when the server first sent it.
  context->updatedTime = now;
  return context;
}

std::string YiJiBoard::urlFor(const BoardQuery& query) { return boardRequest(query).url(); }

std::size_t YiJiBoard::pruneStoredBoards() {
  std::string today = "&currentdate=" + dayText(platform::Clock::currentTime());
  return platform::http::ResponseCache::shared()->removeIf([&](const std::string& url) {
    // This relies on the date being the last parameter of a board URL. A parameter added after it
    // would make today's answers look old and remove them as well.
    return isBoardUrl(url) && !url.ends_with(today);
  });
}

void YiJiBoard::startWithUID(const BoardQuery& query) {
  std::string today = dayText(platform::Clock::currentTime());
  auto pruned = platform::Environment::current().object<LastPrunedDay>();
  if (pruned->day != today) {
    pruneStoredBoards();
    // Set after pruning whatever the number removed, so later starts on the same day skip the scan
    // of the cache.
    pruned->day = today;
  }
  platform::http::Request request(urlFor(query));
  request.cachePolicy = platform::http::CachePolicy::StoredElseLoad;
  request.keepAliveSeconds = kKeepAliveSeconds;

  std::weak_ptr<YiJiBoard> self = weak_from_this();
  platform::http::Callbacks callbacks;
  callbacks.owner = self;
  callbacks.finished = [self](const platform::http::Request& r, const platform::http::Response& response) {
    if (auto board = self.lock()) board->requestFinished(r, response);
  };
  callbacks.failed = [self](const platform::http::Request& r, const platform::http::Error& error) {
    if (auto board = self.lock()) board->requestFailed(r, error);
  };
  request_ = platform::http::HttpClient::shared().get(std::move(request), std::move(callbacks));
}

void YiJiBoard::requestFinished(const platform::http::Request& request, const platform::http::Response& response) {
  std::shared_ptr<YijiBoardContext> context;
  // Another status leaves the context null, which the delegate receives as a failure.
  if (response.statusCode == 200) context = contextFromAnswer(response.body, platform::Clock::currentTime());
  // A stored answer that is no board would be served for the rest of the hour: forget it, so
  // the next reload asks the server again.
  if (!context && response.statusCode == 200) platform::http::ResponseCache::shared()->remove(request.url);
  // A failed reload keeps the previous board in currentContext, while the delegate still gets null
  // for this request.
  if (context) currentContext = context;
  tell(context);
}

void YiJiBoard::requestFailed(const platform::http::Request&, const platform::http::Error&) { tell(nullptr); }

void YiJiBoard::tell(const std::shared_ptr<YijiBoardContext>& context) {
  // With the delegate gone nothing is sent, but a good board has already been kept in
  // currentContext.
  if (auto target = delegate.lock()) target->ReceiveYijiBoardData(context);
}

}  // namespace tavemo
