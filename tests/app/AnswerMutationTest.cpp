// Every answer kind the client handles, taken from a valid answer with one node at a time
// replaced by a string, a number, an array, an object, null or a nesting far too deep, and
// answered by a loopback server to the real handler: no crash, no exception, and nothing
// stored that a valid answer could not have stored.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/DataTransmitter.h"
#include "account/DataUploadAllOperation.h"
#include "account/User.h"
#include "app/PushTokenRegistration.h"
#include "board/WebReverseGeocoder.h"
#include "board/YiJiBoard.h"
#include "foods/FoodsListViewController.h"
#include "foods/FoodsSearchResultViewController.h"
#include "foods/RecipesListViewController.h"
#include "net/HiRequest.h"
#include "net/ResponsePacket.h"
#include "net/Settings.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/ResponseCache.h"
#include "platform/ui/controllers/NavigationController.h"
#include "scenes/MainSceneViewController.h"
#include "scenes/PageViewController.h"
#include "scenes/SceneParser.h"
#include "scenes/SceneWholeShelf.h"
#include "store/dao.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScreenTest.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;

// The JSON pointers of every node of `value`, itself first.
void collectPointers(const Json& value, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
  // Adding the node before its children lists parents first: {"a":[7]} gives the empty pointer, /a
  // and /a/0. Scalars end the recursion.
  out.push_back(at);
  if (value.is_object())
    for (const auto& [key, child] : value.items()) collectPointers(child, at / key, out);
  if (value.is_array())
    for (std::size_t i = 0; i < value.size(); ++i) collectPointers(value[i], at / i, out);
}

// The texts a node is replaced by; the last is deeper than any parser here accepts.
std::vector<std::string> replacements() {
  // These are JSON texts, not values: the string keeps its quotes and 7 has none, so each can be
  // pasted where a value stood and leaves the brackets balanced.
  return {R"("x")", "7", R"([1,"x"])", R"({"x":1})", "null",
          std::string(100000, '[') + std::string(100000, ']')};
}

// Every body of `valid` with one node replaced; the deep nesting is spliced in as text,
// since no tree that deep is ever built.
std::vector<std::string> mutationsOf(const Json& valid) {
  // The result has six bodies for each node. {"a":7} has two nodes, the whole document and /a, and
  // so yields twelve.
  std::vector<Json::json_pointer> pointers;
  collectPointers(valid, Json::json_pointer(), pointers);
  // Includes the quotes that serializing puts around the string, so the replacement takes their
  // place too: {"a":"@@mutation@@"} becomes {"a":null}. A valid answer must not contain this text
  // itself, since only the first match is replaced.
  const std::string marker = "\"@@mutation@@\"";
  std::vector<std::string> bodies;
  for (const auto& pointer : pointers) {
    // A fresh copy for each pointer keeps the other nodes valid. The empty pointer replaces the
    // whole document, so the marker is then the entire text.
    Json copy = valid;
    copy[pointer] = "@@mutation@@";
    const std::string text = jsonText(copy);
    const std::size_t at = text.find(marker);
    for (const std::string& replacement : replacements())
      bodies.push_back(text.substr(0, at) + replacement + text.substr(at + marker.size()));
  }
  return bodies;
}

// The wrapper belongs to the valid answer, so status, status_msg and data are mutated along with
// the payload.
Json success(Json data) { return {{"status", "success"}, {"status_msg", ""}, {"data", std::move(data)}}; }

class AnswerMutationTest : public ScreenTest {
 protected:
  AnswerMutationTest() : ScreenTest(Store::Migrated) {
    env.clock().set(*HiRequest::parseRequestTime("2026-03-10 08:00:00"));
    Settings s;
    // The canned member is already constructed when this constructor body runs, so its address can
    // be used here. All three hosts lead to it, which keeps the requests on the loopback server.
    s.requestEndpoint = s.imageHost = s.mobileHost = canned.baseUrl();
    s.appKey = "KEY";
    s.appSecret = "SECRET-OF-APP";
    s.deviceId = "TEST-DEVICE";
    Settings::setCurrent(s);
    platform::Reachability::setWiFiAvailableOverride(true);
    // The password column holds the access secret that secret() reads back after the account
    // answers.
    dao::getInstance()->insertInto("user", {{"uid", "42"}, {"password", "SECRET"}, {"name", "我"}, {"tizhi", "B"},
                                            {"gender", "2"}, {"birthday", "19800101"}, {"beloved", "1"},
                                            {"city", "北京"}, {"province", "北京"}, {"has_local_change", "0"}});
    User::setCurrentUserID("42", false, "me@example.com");
  }
  // The override is static and would otherwise carry over into tests that run later in this
  // process.
  ~AnswerMutationTest() override { platform::Reachability::setWiFiAvailableOverride(std::nullopt); }

  // Feeds the valid answer and then every mutation of it to `run`; `check` is told which
  // one it follows, so the valid answer shows that the handler took it.
  void feed(const Json& valid, const std::function<void()>& run, const std::function<void(bool valid)>& check) {
    // The valid answer goes first, and the check relies on that position to recognise it.
    std::vector<std::string> bodies{jsonText(valid)};
    for (auto& body : mutationsOf(valid)) bodies.push_back(std::move(body));
    for (const std::string& body : bodies) {
      // Cut short because a body with the deep nesting runs to more than 200,000 characters.
      SCOPED_TRACE(body.substr(0, 300));
      canned.setBody(body);
      // Without this a request could be answered from the cache and the new body would never reach
      // the handler.
      platform::http::ResponseCache::shared()->removeAll();
      run();
      // Compares addresses, not text, so only the first element counts as valid. This needs the
      // loop to bind by reference.
      check(&body == &bodies.front());
      // Closes an alert raised by this body, then drops the screen and lets pending work settle,
      // so that nothing of it is left for the next body.
      if (auto alert = driver.currentAlert()) driver.tapAlertButton(alert->buttonTitleAtIndex(0));
      window->setRootViewController(nullptr);
      driver.settle();
      // An ASSERT inside run or check leaves only that lambda. Stopping here keeps one timeout
      // from being repeated for all the remaining bodies.
      if (HasFatalFailure()) return;
    }
  }

  // Gives an empty string unless exactly one row exists, so a lost or doubled account row fails
  // the checks just as an emptied password does.
  std::string secret() {
    Rows rows = dao::getInstance()->selectFrom("user", {{"uid", "42"}});
    return rows.size() == 1 ? rows.front()["password"] : std::string();
  }

  CannedServer canned;
};

TEST_F(AnswerMutationTest, AccountDownload) {
  // Success and failure both raise answers, since a damaged answer may end either way but must
  // end. Both also set finished, so an earlier result cannot linger.
  struct Recorder : DataTransmitterDelegate {
    int answers = 0;
    bool finished = false;
    void downloadFailed(const TransmitterMap&) override {
      ++answers;
      finished = false;
    }
    void downloadFinished(const TransmitterMap&) override {
      ++answers;
      finished = true;
    }
  };
  const Json valid = success(
      {{"user", {{"uid", "42"}, {"usecret", "SECRET"}, {"name", "我"}, {"tizhi", "B"}, {"gender", "2"}}},
       {"relation", Json::array({{{"uid", "42"}, {"rid", "5"}, {"name", "妈妈"}, {"tizhi", "C"}}})},
       {"tizhi", Json::array({{{"examid", "9"}, {"uid", "42"}, {"rid", "5"}, {"tizhi", "C"}, {"detail", "1:2"}}})},
       {"diseaselist", Json::array({{{"disease_id", "1"}, {"disease_parent_id", "0"}, {"disease_name", "高血压"}}})}});
  auto recorder = std::make_shared<Recorder>();
  feed(
      valid,
      [&] {
        auto transmitter = DataTransmitter::initWithUserID("42");
        transmitter->setDelegate(recorder);
        // The recorder is shared by all bodies, so the wait is for the count to grow, not for it
        // to be nonzero.
        const int before = recorder->answers;
        transmitter->startDownload();
        ASSERT_TRUE(waitFor([&] { return recorder->answers > before; }));
      },
      [&](bool valid) {
        // Only emptiness is checked, because a mutated usecret may still be a usable string and
        // differ from the original.
        EXPECT_FALSE(secret().empty()) << "the access secret is never emptied";
        if (!valid) return;
        EXPECT_TRUE(recorder->finished);
        EXPECT_EQ(dao::getInstance()->selectFrom("relations", {{"uid", "42"}, {"rid", "5"}}).size(), 1u);
      });
}

TEST_F(AnswerMutationTest, UploadAcknowledgementKeepsTheSecret) {
  // The keys in relations and tizhi are the ids the client gave its rows: member 1000 becomes rid
  // 55, and exam 1000 becomes id 9001 and points to 55.
  const Json valid = success({{"user", {{"has_local_change", "0"}}},
                              {"relations", {{"1000", {{"rid", "55"}, {"name", "妈妈"}, {"has_local_change", "0"}}}}},
                              {"tizhi", {{"1000", {{"id", "9001"}, {"rid", "55"}, {"has_local_change", "0"}}}}}});
  auto db = dao::getInstance();
  feed(
      valid,
      [&] {
        // An earlier answer may have renumbered the rows or cleared their marks, so each body
        // starts again from one marked user, one member and one exam.
        db->update("user", {{"has_local_change", "1"}}, {{"uid", "42"}});
        db->deleteFrom("relations");
        db->deleteFrom("exam");
        db->insertInto("relations", {{"uid", "42"}, {"rid", "1000"}, {"name", "妈妈"}, {"has_local_change", "1"}});
        db->insertInto("exam", {{"uid", "42"}, {"id", "1000"}, {"rid", "1000"}, {"tizhi", "B"}, {"has_local_change", "1"}});
        DataUploadAllOperation operation("42", "SECRET", db->databasePath());
        // Called directly on this thread, so the check can follow at once without waiting for a
        // callback.
        operation.main();
      },
      [&](bool valid) {
        // Stricter than for the download: an acknowledgement carries no secret, so the stored one
        // must stay exactly the same.
        EXPECT_EQ(secret(), "SECRET");
        EXPECT_EQ(db->selectFrom("relations", {}).size(), 1u) << "a member is renumbered, never lost or doubled";
        EXPECT_EQ(db->selectFrom("exam", {}).size(), 1u);
        if (valid) {
          // The valid answer must have moved the member from 1000 to 55 and cleared its mark in
          // the same row.
          EXPECT_EQ(db->selectFrom("relations", {{"rid", "55"}, {"has_local_change", "0"}}).size(), 1u);
        }
      });
}

TEST_F(AnswerMutationTest, Board) {
  struct Recorder : YijiBoardDelegate {
    int answers = 0;
    std::shared_ptr<YijiBoardContext> context;
    void ReceiveYijiBoardData(const std::shared_ptr<YijiBoardContext>& c) override {
      ++answers;
      context = c;
    }
  };
  // The list under "1" supplies yiTitle, where the title 散步 is shown with a closing "。".
  const Json valid = success({{"yiji", {{"1", Json::array({{{"title", "散步"}}})}, {"2", Json::array({{{"title", "熬夜"}}})}}},
                              {"city", "北京"},
                              {"cityPinyin", "beijing"},
                              {"today", {{"weatherTitle", "晴"}, {"nowTemp", "12"}, {"weatherId", "0"}}},
                              {"tomorrow", {{"lowTemp", "3"}, {"highTemp", "15"}, {"weatherId", "1"}}}});
  auto recorder = std::make_shared<Recorder>();
  feed(
      valid,
      [&] {
        auto board = std::make_shared<YiJiBoard>();
        board->delegate = recorder;
        const int before = recorder->answers;
        BoardQuery query;
        query.uid = "42";
        query.cityName = "北京";
        board->startWithUID(query);
        // The delegate has to be called for damaged answers too; a board that stayed silent would
        // time out here.
        ASSERT_TRUE(waitFor([&] { return recorder->answers > before; }));
      },
      [&](bool valid) {
        if (!valid) return;
        // Stops before the pointer is followed if the delegate was handed an empty context.
        ASSERT_TRUE(recorder->context);
        EXPECT_EQ(recorder->context->yiTitle, "散步。");
      });
}

// One section with one food and one tag, shared by the list and the search test. The nested tag is
// what shows that the whole depth was read.
const Json kFoodSections = Json::array(
    {{{"section", {{"title", "宜"}, {"color", "1"}, {"islast", "0"}}},
      {"items", Json::array({{{"foodid", "1"}, {"foodname", "菠菜"}, {"tags", Json::array({{{"title", "补血"}, {"color", "2"}}})}}})}}});

TEST_F(AnswerMutationTest, FoodList) {
  feed(
      success(kFoodSections),
      [&] {
        auto screen = FoodsListViewController::create(18);
        show(std::make_shared<NavigationController>(screen));
        // Loading must end for a damaged answer as well, or the screen would wait for ever. Only
        // the valid one also has to show the food and its tag.
        ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
      },
      [&](bool valid) {
        if (valid) {
          EXPECT_TRUE(driver.showsText("菠菜") && driver.showsText("补血"));
        }
      });
}

TEST_F(AnswerMutationTest, FoodSearch) {
  // Kept outside the lambdas because the check looks at the screen that run created. Each body
  // replaces it with a new one.
  std::shared_ptr<FoodsSearchResultViewController> screen;
  feed(
      success(kFoodSections),
      [&] {
        screen = FoodsSearchResultViewController::create(0);
        show(std::make_shared<NavigationController>(screen));
        ASSERT_TRUE(driver.perform(screen->searchBar(), "search", "菠菜"));
        // Leaving Searching is enough, whichever state follows, since a damaged answer may end in
        // a failure.
        ASSERT_TRUE(waitFor([&] { return screen->loadingStatus() != FoodsSearchResultViewController::Searching; }));
      },
      [&](bool valid) {
        if (!valid) return;
        EXPECT_EQ(screen->listDataSource().size(), 1u);
        EXPECT_TRUE(driver.showsText("补血"));
      });
}

TEST_F(AnswerMutationTest, Recipes) {
  // Recipe tags are plain strings, unlike the food tags, which are objects with a title and a
  // color.
  const Json valid = success(Json::array(
      {{{"title", "菠菜汤"}, {"desc", "清淡"}, {"tags", Json::array({"补血"})},
        {"thumbnail", {{"file_path", "/p/"}, {"file_name", "t"}, {"file_ext", "jpg"}}},
        {"ingredients", Json::array({{{"name", "菠菜"}, {"amount", "100克"}}})}}}));
  feed(
      valid,
      [&] {
        auto screen = RecipesListViewController::create("18");
        show(std::make_shared<NavigationController>(screen));
        ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
      },
      [&](bool valid) {
        if (valid) {
          EXPECT_TRUE(driver.showsText("菠菜汤") && driver.showsText("补血"));
        }
      });
}

TEST_F(AnswerMutationTest, ShelfStoresOnlyAShelf) {
  const Json valid = success(
      {{"etag", "e1"},
       {"sections", Json::array({{{"sectionId", "s1"}, {"v", "1"}, {"title", "四季养生"},
                                  {"scenes", Json::array({{{"sceneId", "g1"}, {"v", "1"}, {"title", "指南"},
                                                           {"sceneType", "typemagazine"}, {"isNew", "1"},
                                                           {"width", 100}, {"height", 130}}})}}})}});
  // The key is built from the uid, so it must name the account that the fixture logged in.
  const std::string key = SceneWholeShelf::storageKey("42");
  feed(
      valid,
      [&] {
        // Removes what an earlier body stored, so a shelf found by the check was written during
        // this run.
        platform::UserDefaults::standard()->removeObjectForKey(key);
        auto shelf = std::make_shared<MainSceneViewController>();
        show(shelf);
        shelf->grabLatestSceneList();
        ASSERT_TRUE(waitFor([&] { return !shelf->isRetrievingSceneList(); }));
      },
      [&](bool valid) {
        // A damaged answer may store nothing or something, but whatever is stored must be readable
        // as a shelf again, since it stays in the preferences. The valid answer has to store one.
        auto stored = platform::UserDefaults::standard()->stringForKey(key);
        if (valid) {
          EXPECT_TRUE(stored);
        }
        if (stored) {
          EXPECT_TRUE(SceneWholeShelf::initWithJsonFormatString(*stored)) << *stored;
        }
      });
}

TEST_F(AnswerMutationTest, SceneDocuments) {
  // A scene document has no status wrapper; its fields sit at the top level, so success() is not
  // used.
  const Json valid = {
      {"sceneId", "g1"},
      {"sceneTitle", "春季养生"},
      {"rootGroupNum", "1"},
      {"groups", {{"1", {"p1"}}}},
      {"pages",
       {{"p1",
         {{"pageID", "p1"},
          {"pageType", 1},
          {"headerImages", {{"height", 200}, {"imgs", {"h.jpg"}}}},
          {"contents", Json::array({{{"contentType", 1}, {"content", "春天"}},
                                    {{"contentType", 301}, {"content", "目录"}, {"targetGroupNum", "1"}}})},
          {"goodslist", Json::array({{{"foodid", "1"}}})},
          {"ilike", {{"isShow", "1"}, {"x", 10}, {"y", 20}, {"title", "喜欢"}}}}}}}};
  // Documents arrive as files of the shelf's downloads; the parser is what reads them.
  std::optional<Scene> scene;
  // No request is made: the body is taken back from the server object and given straight to the
  // parser. The result is overwritten each time, so a scene from an earlier body cannot remain.
  feed(
      valid, [&] { scene = SceneParser::getSceneFromJsonString(canned.body()); },
      [&](bool valid) {
        if (!valid) return;
        ASSERT_TRUE(scene && scene->pages.count("p1"));
        // Two contents of different types went in, so both must have been kept.
        EXPECT_EQ(scene->pages.at("p1").contents.size(), 2u);
      });
}

TEST_F(AnswerMutationTest, Votes) {
  auto& analytics = platform::Analytics::shared();
  std::shared_ptr<PageViewController> screen;
  feed(
      success({{"count", 1234}}),
      [&] {
        auto page = std::make_shared<ScenePage>();
        page->sceneID = "s1";
        page->pageID = "p1";
        screen = PageViewController::initWithPage(page, false);
        show(std::make_shared<NavigationController>(screen));
        // The error log grows over the bodies, so the number before the request is needed to
        // notice a new entry.
        const std::size_t failures = analytics.errors("-2002").size();
        screen->getNewILikeCount(false);
        ASSERT_TRUE(waitFor([&] {
          // Three ways to finish: the vote background is highlighted, a new -2002 error is logged,
          // or an alert is open. Waiting for the first alone would time out on damaged answers.
          return screen->voteBG()->isHighlighted() || analytics.errors("-2002").size() > failures || driver.currentAlert();
        }));
      },
      [&](bool valid) {
        if (!valid) return;
        driver.advance(1);  // the count fades in
        // The count 1234 is shown with a thousands separator.
        EXPECT_EQ(screen->voteButton()->currentTitle(), "1,234");
      });
}

TEST_F(AnswerMutationTest, VersionCheck) {
  // The check's own reading of the answer (the screen shows an offer or nothing, and nothing
  // cannot be waited for): the packet through the functions the check uses.
  ServerMessage message;
  // This answer is flat: the message fields stand beside status instead of under data.
  feed(
      Json{{"status", "success"}, {"msg", "有新版本"}, {"msg_type", "2"}, {"msg_link", "http://example.com/new"}},
      [&] {
        auto outcome = platform::http::HttpClient::shared().getSync(platform::http::Request(canned.url("/request/")));
        auto packet = parseJson(outcome.response.body);
        // The packet is tested before it is dereferenced, as unreadable text gives none. In that
        // case, and for a failure packet, message is reset so that an earlier offer does not
        // survive.
        message = packet && !isFailurePacket(*packet) ? serverMessageOf(*packet) : ServerMessage{};
      },
      [&](bool valid) {
        if (!valid) return;
        EXPECT_EQ(message.type, ServerMessage::Type::Offer);
        EXPECT_EQ(message.link, "http://example.com/new");
      });
}

TEST_F(AnswerMutationTest, ReverseGeocoder) {
  struct Recorder : WebReverseGeocoder::Delegate {
    int answers = 0;
    std::string city;
    void webGeocoderDidFindPlacemark(WebReverseGeocoder&, const platform::device::Placemark& p) override {
      ++answers;
      city = p.city;
    }
    void webGeocoderDidFail(WebReverseGeocoder&) override {
      ++answers;
      // Cleared on failure so that a city found for an earlier body cannot satisfy the check.
      city.clear();
    }
  };
  const Json valid = success({{"City", "杭州"}, {"State", "浙江"}, {"Country", "中国"}, {"CountryCode", "CN"}});
  auto recorder = std::make_shared<Recorder>();
  feed(
      valid,
      [&] {
        // A new geocoder for each body; only the recorder lives on, hence the comparison with its
        // earlier count.
        auto geocoder = std::make_shared<WebReverseGeocoder>(platform::device::LocationCoordinate{30.27, 120.15});
        geocoder->delegate = recorder;
        const int before = recorder->answers;
        geocoder->start();
        ASSERT_TRUE(waitFor([&] { return recorder->answers > before; }));
      },
      [&](bool valid) {
        if (valid) {
          EXPECT_EQ(recorder->city, "杭州");
        }
      });
}

TEST_F(AnswerMutationTest, DeviceRegistration) {
  // The client reads nothing of this answer; it must only survive it.
  int sent = 0;
  // The hits add up over the bodies and sent rises by one with each, so a dropped request or a
  // retry after an odd answer breaks the equality.
  feed(
      success({{"registered", "1"}}), [&] { PushTokenRegistration::send({0x01, 0xab, 0xff}); },
      [&](bool) { EXPECT_EQ(canned.hits("/request/"), ++sent); });
}

}  // namespace
}  // namespace tavemo::test
