// The board client: sentences and answer parsing, and the hourly cacheable request through
// the permanent response cache against the real local server.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

#include "board/YiJiBoard.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/ResponseCache.h"
#include "protocol/Base64.h"
#include "protocol/UrlEscaping.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

using platform::http::ResponseCache;

// Builds a list the way the server sends one: 吃梨 becomes an entry with the title 吃梨 and the desc
// 吃梨的道理.
Json items(std::initializer_list<const char*> titles) {
  Json list = Json::array();
  for (const char* t : titles) list.push_back({{"title", t}, {"desc", std::string(t) + "的道理"}});
  return list;
}

// The comma stands only between titles and the full stop only after the last. An empty list or a
// null value gives empty text, not a lone full stop, which lets callers test the title for
// emptiness.
TEST(YiJiBoardSentence, TitlesJoinedWithFullWidthPunctuation) {
  EXPECT_EQ(YiJiBoard::packedIntoSentence(items({"吃梨", "早睡"})), "吃梨，早睡。");
  EXPECT_EQ(YiJiBoard::packedIntoSentence(items({"多喝水"})), "多喝水。");
  EXPECT_EQ(YiJiBoard::packedIntoSentence(Json::array()), "");
  EXPECT_EQ(YiJiBoard::packedIntoSentence(Json()), "");
}

TEST(YiJiBoardAnswer, FillsTheContextFromData) {
  // Under yiji the key 1 holds the 宜 list and 2 the 忌 list. Temperatures come both as a number,
  // 23, and as text, 12, and both have to end up as text with the unit.
  Json packet = {{"status", "success"},
                 {"data",
                  {{"yiji", {{"1", items({"多喝水"})}, {"2", Json::array()}}},
                   {"city", "北京"},
                   {"cityPinyin", "beijing"},
                   {"today", {{"weatherTitle", "晴"}, {"weatherId", "5"}, {"nowTemp", 23}}},
                   {"tomorrow", {{"weatherTitle", "多云"}, {"weatherId", "3"}, {"lowTemp", "12"}, {"highTemp", "25"}}}}}};
  // A fixed instant is passed in, so updatedTime can be compared exactly.
  TimePoint now = std::chrono::system_clock::from_time_t(1700000000);
  auto context = YiJiBoard::contextFromAnswer(jsonText(packet), now);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->yiTitle, "多喝水。");
  // The list under 2 is there but empty, so the title is empty while the board as a whole still
  // counts.
  EXPECT_EQ(context->jiTitle, "");
  EXPECT_EQ(context->yiContent.size(), 1u);
  EXPECT_EQ(context->cityName, "北京");
  EXPECT_EQ(context->cityPinYin, "beijing");
  EXPECT_EQ(context->todayWeather, "晴");
  EXPECT_EQ(context->todayTemperature, "23℃");
  EXPECT_EQ(context->todayMark, "5");
  EXPECT_EQ(context->tomorrowMark, "3");
  EXPECT_EQ(context->tomorrowWeather, "多云");
  EXPECT_EQ(context->tomorrowLowTemperature, "12℃");
  EXPECT_EQ(context->tomorrowHighTemperature, "25℃");
  EXPECT_EQ(context->updatedTime, now);
}

// Refused are a failed status, missing, null or empty data, text that is not JSON or is cut off,
// and a top level that is no object. The last body is refused for size: its city alone has
// kMaxAnswerBytes characters, so the whole is over the limit.
TEST(YiJiBoardAnswer, BadAnswersGiveNothingOrAnEmptyButSafeBoard) {
  TimePoint now{};
  // No board at all.
  for (std::string body : {std::string(R"({"status":"failure","data":{"city":"北京"}})"),
                           std::string(R"({"status":"success","data":{}})"), std::string(R"({"status":"success"})"),
                           std::string(R"({"status":"success","data":null})"), std::string("<html>oops</html>"),
                           std::string(R"({"status":"success","data":{"yiji":{"1":[{"title":"多)"),
                           std::string(R"([1,2,3])"), std::string(),
                           R"({"status":"success","data":{"city":")" + std::string(YiJiBoard::kMaxAnswerBytes, 'x') +
                               R"("}})"})
    EXPECT_FALSE(YiJiBoard::contextFromAnswer(body, now)) << body.substr(0, 60);

  // Wrong kinds where lists and texts belong: a board without weather, nothing invented.
  auto odd = YiJiBoard::contextFromAnswer(
      R"({"status":"success","data":{"yiji":{"1":"吃梨","2":[3,{"title":"熬夜","desc":"伤阴"},null]},)"
      R"("city":null,"today":"晴","tomorrow":{"lowTemp":null}}})",
      now);
  ASSERT_TRUE(odd);
  // The value under 1 is text where a list belongs; it is treated as an empty list and not taken
  // as a sentence.
  EXPECT_TRUE(odd->yiContent.empty());
  EXPECT_EQ(odd->yiTitle, "");
  // Of the three entries 3, an object and null, only the object has a title, so the sentence is
  // made from that one.
  EXPECT_EQ(odd->jiTitle, "熬夜。");
  EXPECT_EQ(odd->cityName, "");
  EXPECT_EQ(odd->todayMark, "");
  // The unit is added even to a missing temperature: empty text plus ℃ gives ℃. An empty
  // todayMark, not the temperature, is what tells that there is no weather.
  EXPECT_EQ(odd->todayTemperature, "℃");
  EXPECT_EQ(odd->tomorrowLowTemperature, "℃");
}

// The packed parameters of a board URL, decoded.
std::map<std::string, std::string> parametersOf(const std::string& url) {
  // The whole URL is unescaped first, then the part between parameters=, 11 characters long, and
  // &method= is cut out and decoded from Base64. This relies on method following parameters; the
  // Base64 alphabet has no ampersand, so the cut cannot fall inside the packed text.
  std::string text = percentUnescape(url).value_or("");
  auto from = text.find("parameters=") + 11;
  auto to = text.find("&method=");
  std::string packed = text.substr(from, to - from);
  std::map<std::string, std::string> params;
  std::string plain = base64Decode(packed).value_or("");
  std::size_t at = 0;
  // Walks the pairs between ampersands. The last pair has no ampersand after it, so npos ends the
  // loop; an empty text gives no pair at all.
  while (at <= plain.size() && !plain.empty()) {
    auto end = plain.find('&', at);
    std::string pair = plain.substr(at, end == std::string::npos ? std::string::npos : end - at);
    auto eq = pair.find('=');
    // Only the first equals sign divides name from value, so a value may contain more of them. A
    // pair without one becomes a name with an empty value.
    params[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return params;
}

// Collects answers in order of arrival, null ones included, so the size of the list counts
// finished requests whether they succeeded or not.
struct Receiver : YijiBoardDelegate {
  void ReceiveYijiBoardData(const std::shared_ptr<YijiBoardContext>& context) override { answers.push_back(context); }
  std::vector<std::shared_ptr<YijiBoardContext>> answers;
};

struct Person {
  const char* uid;
  const char* rid;
  const char* city;
  const char* province;
};

// Runs the board client against a local server with a fixed clock, a counter of board requests and
// a fault that tests can switch between reloads. The counter shows whether an answer came from the
// server or from the cache.
class YiJiBoardServerTest : public ServerFixture {
 protected:
  void SetUp() override {
    // Twenty past nine leaves forty minutes before the hour, and with it the board's URL, changes.
    env.clock().set(*HiRequest::parseRequestTime("2026-03-10 09:20:00"));
    server::LocalServer::Options options;
    // Asked by the server for each method it answers. Only board requests are counted, and they
    // are counted before the fault applies, so broken answers add to the number too.
    options.answerFault = [this](const std::string& method) {
      if (method == YiJiBoard::kMethod) ++boardRequests;
      return fault.load();
    };
    startServer(options);
    Settings::setCurrent(clientSettings());
  }

  // One board request per person, as one reload of the strip makes; waits for every answer.
  void reload(std::vector<std::shared_ptr<YiJiBoard>>& boards, const std::vector<Person>& people) {
    // The list keeps growing across reloads, so the wait below is for this reload's share on top
    // of what was there. Board i asks for person i, so there must be at least as many boards as
    // people.
    std::size_t before = receiver->answers.size();
    for (std::size_t i = 0; i < people.size(); ++i) {
      const Person& p = people[i];
      boards[i]->startWithUID({p.uid, p.rid, "1", "B", "2", "19700101", p.city, p.province, "china"});
    }
    // The main run loop has to turn for answers to be delivered. ASSERT_TRUE returns from the
    // function it stands in, which is why this helper returns void.
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return receiver->answers.size() >= before + people.size(); }, 20));
  }
  std::vector<std::shared_ptr<YiJiBoard>> boardsFor(std::size_t count) {
    std::vector<std::shared_ptr<YiJiBoard>> boards;
    for (std::size_t i = 0; i < count; ++i) {
      boards.push_back(std::make_shared<YiJiBoard>());
      boards.back()->delegate = receiver;
    }
    return boards;
  }

  TimeZoneScope zone{"Asia/Shanghai"};
  // Atomic because the server's hook uses both while the test reads and changes them.
  std::atomic<int> boardRequests{0};
  std::atomic<server::LocalServer::AnswerFault> fault{server::LocalServer::AnswerFault::None};
  std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
  // Both share the uid 12; the rid, -1 for the user and 1001 for the member, and the place tell
  // their requests apart.
  const std::vector<Person> family = {{"12", "-1", "北京", "北京"}, {"12", "1001", "武汉", "湖北"}};
};

TEST_F(YiJiBoardServerTest, OneServerRequestPerPersonAndHourAcrossReloadsAndRestarts) {
  auto boards = boardsFor(family.size());
  // Ten reloads of two people give 20 answers but only 2 requests. The clock moves ten minutes in
  // all, from 09:20 to 09:30, and stays within the hour.
  for (int i = 0; i < 10; ++i) {
    reload(boards, family);
    env.clock().advanceBy(60);  // still 09:xx
  }
  EXPECT_EQ(boardRequests.load(), 2);
  ASSERT_EQ(receiver->answers.size(), 20u);
  for (const auto& answer : receiver->answers) ASSERT_TRUE(answer);
  // Answers arrive in any order; each board keeps its own person's.
  ASSERT_TRUE(boards[0]->currentContext && boards[1]->currentContext);
  EXPECT_EQ(boards[0]->currentContext->cityName, "北京");
  EXPECT_EQ(boards[1]->currentContext->cityName, "武汉");
  EXPECT_FALSE(boards[0]->currentContext->yiTitle.empty());

  // The app starts again within the hour: new objects, the cache file opened afresh.
  ResponseCache::resetShared();
  auto restarted = boardsFor(family.size());
  // The boards and the shared cache object are new, so answers can come only from what was stored
  // in the file; the count stays at 2.
  reload(restarted, family);
  EXPECT_EQ(boardRequests.load(), 2);

  // A new hour means new URLs: the first reload asks once per person, 2 + 2 = 4, and the second is
  // served from the store.
  env.clock().set(*HiRequest::parseRequestTime("2026-03-10 10:00:00"));
  reload(restarted, family);
  reload(restarted, family);
  EXPECT_EQ(boardRequests.load(), 4);
}

TEST_F(YiJiBoardServerTest, TheHourAndAnAbsentCityShapeTheUrl) {
  // The last second of the hour; one more second must change the URL although the person and place
  // are the same.
  env.clock().set(*HiRequest::parseRequestTime("2026-03-10 09:59:59"));
  std::string before = YiJiBoard::urlFor({"12", "-1", "1", "B", "2", "19700101", "北京", "北京", "china"});
  env.clock().advanceBy(1);
  std::string after = YiJiBoard::urlFor({"12", "-1", "1", "B", "2", "19700101", "北京", "北京", "china"});
  EXPECT_NE(before, after);
  // The hour is sent with two digits, 09 and not 9.
  EXPECT_EQ(parametersOf(before)["hour"], "09");
  EXPECT_EQ(parametersOf(after)["hour"], "10");
  EXPECT_EQ(parametersOf(after)["cityname"], "北京");

  auto located = parametersOf(YiJiBoard::urlFor({"12", "-1", "1", "B", "2", "19700101", std::nullopt, std::nullopt, ""}));
  // Checked with count, because operator[] would give empty text for a missing name as well and
  // could not tell absent from empty.
  EXPECT_EQ(located.count("cityname"), 0u);
  EXPECT_EQ(located.count("provincename"), 0u);
  EXPECT_EQ(located["countryname"], "");
  EXPECT_EQ(located["uid"], "12");
}

TEST_F(YiJiBoardServerTest, ACityNameWithQuotesIsJustText) {
  auto boards = boardsFor(1);
  // The name holds both kinds of quote and a semicolon, so it has to pass through the packed
  // parameters and the server's city lookup as plain data.
  reload(boards, {{"12", "-1", "北\"京'); DROP TABLE x;--", "北京"}});
  ASSERT_TRUE(receiver->answers.back());
  // An unknown city gets a board without weather, never an error.
  EXPECT_EQ(receiver->answers.back()->todayMark, "");
  EXPECT_FALSE(receiver->answers.back()->yiTitle.empty());
}

TEST_F(YiJiBoardServerTest, BrokenAnswersTellNothingAndAreNotKept) {
  auto boards = boardsFor(1);
  fault = server::LocalServer::AnswerFault::Truncated;
  reload(boards, {family[0]});
  // A failed request still reports, with a null context; without that report the wait in reload
  // would run out.
  EXPECT_FALSE(receiver->answers.back());
  fault = server::LocalServer::AnswerFault::Dropped;
  reload(boards, {family[0]});
  EXPECT_FALSE(receiver->answers.back());
  // Neither failure leaves a board behind, so a caller cannot mistake one for an answer.
  EXPECT_FALSE(boards[0]->currentContext);

  // The next good answer is fetched, stored and then served from the store.
  fault = server::LocalServer::AnswerFault::None;
  // The two broken requests were counted as well, so the number is noted here and only the
  // difference is checked.
  int asked = boardRequests.load();
  reload(boards, {family[0]});
  reload(boards, {family[0]});
  ASSERT_TRUE(receiver->answers.back());
  EXPECT_EQ(boardRequests.load(), asked + 1);

  // A stored answer that is no board is dropped and the server asked again.
  std::string url = YiJiBoard::urlFor({"12", "-1", "1", "B", "2", "19700101", "北京", "北京", "china"});
  // Status 200 with a failure in the body: a good answer as far as the transport can tell, so only
  // parsing can find it out.
  platform::http::Response junk;
  junk.statusCode = 200;
  junk.body = R"({"status":"failure","status_msg":"忙","data":""})";
  ASSERT_TRUE(ResponseCache::shared()->store(url, junk));
  // This reload is told nothing and removes the entry without asking the server. The next one
  // finds the store empty and asks, which makes the second request since the count was noted.
  reload(boards, {family[0]});
  EXPECT_FALSE(receiver->answers.back());
  EXPECT_FALSE(ResponseCache::shared()->lookup(url));
  reload(boards, {family[0]});
  EXPECT_TRUE(receiver->answers.back());
  EXPECT_EQ(boardRequests.load(), asked + 2);
}

TEST_F(YiJiBoardServerTest, StoredBoardsOfPastDaysArePrunedOthersStay) {
  auto boards = boardsFor(family.size());
  reload(boards, family);
  // One hour on, the same two people get new URLs: 2 people times 2 hours make 4 stored boards,
  // and the recipe answer below makes 5.
  env.clock().advanceBy(3600);
  reload(boards, family);
  platform::http::Response other;
  other.statusCode = 200;
  other.body = "{}";
  // An answer of another method under the same server address, to show that pruning picks out
  // board URLs and does not empty the store.
  ASSERT_TRUE(ResponseCache::shared()->store(server->baseUrl() + "/request/?method=tavemo.recipe.get&x=1", other));
  EXPECT_EQ(ResponseCache::shared()->count(), 5u);

  // Next day: the first request removes yesterday's four boards, keeps the rest.
  env.clock().advanceBy(24 * 3600);
  reload(boards, {family[0]});
  // From 5 entries the 4 old boards go and today's new one comes: 5 - 4 + 1 = 2.
  EXPECT_EQ(ResponseCache::shared()->count(), 2u);
  // The return value is the number removed; nothing is left for a second run.
  EXPECT_EQ(YiJiBoard::pruneStoredBoards(), 0u);
}

TEST_F(YiJiBoardServerTest, StoredBoardsArePrunedOncePerDayAndProcess) {
  env.clock().set(*HiRequest::parseRequestTime("2026-03-09 09:20:00"));
  // The URL takes its date and hour from the clock, so the clock is set back a day while it is
  // built and then moved on.
  const std::string yesterdays = YiJiBoard::urlFor({"12", "-1", "1", "B", "2", "19700101", "北京", "北京", "china"});
  env.clock().set(*HiRequest::parseRequestTime("2026-03-10 09:20:00"));
  platform::http::Response stale;
  stale.statusCode = 200;
  // The body is no board, yet the entry is pruned in the end: pruning goes by the URL, not the
  // content.
  stale.body = "{}";

  auto boards = boardsFor(1);
  // The first board of the day does the pruning, before the stale entry exists.
  reload(boards, {family[0]});
  // Stored after today's pruning (as by a process of yesterday still running): kept today.
  ASSERT_TRUE(ResponseCache::shared()->store(yesterdays, stale));
  reload(boards, {family[0]});
  // Still there after another reload: the day's pruning is done for this process and is not
  // repeated for each request.
  EXPECT_TRUE(ResponseCache::shared()->lookup(yesterdays));

  // The next process prunes again on its first board.
  env.restart();
  // Set again after the restart so that the new boards can reach the test server.
  Settings::setCurrent(clientSettings());
  auto restarted = boardsFor(1);
  reload(restarted, {family[0]});
  EXPECT_FALSE(ResponseCache::shared()->lookup(yesterdays));
}

}  // namespace
}  // namespace tavemo::test
