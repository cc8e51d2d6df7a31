// The guide methods over the real local server: the shelf and every document it offers, read
// back by the app's own parser; the shelf following the viewer; page votes; bad input.

#include <cairo.h>

#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "server/catalog/SceneCatalog.h"

#include "platform/render/GifDecoder.h"
#include "platform/render/Image.h"
#include "scenes/ScenePageImage.h"
#include "scenes/ScenePageIndex.h"
#include "scenes/SceneParser.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Sends signed requests to a running server, once per engine. The helpers build on call(): shelf()
// insists on success and hands back the data, while scene() hands back the whole answer so that a
// test can also expect a refusal.
class SceneMethodsTest : public EngineServerFixture {
 protected:
  // Signed with no account, or with `uid` and its secret.
  Json call(const std::string& method, const Params& parameters, bool cacheable = true, const std::string& uid = "0",
            const std::string& usecret = "0") {
    HiRequest r = request(method);
    r.setUid(uid);
    r.setUsecret(usecret);
    for (const auto& [key, value] : parameters) r.setParameterForKey(key, value);
    // The two forms build different URLs. Votes pass cacheable = false, the shelf and the
    // documents keep the default.
    cacheable ? r.makeCacheableURL() : r.makeURL();
    return answer(r.url());
  }
  static std::string statusOf(const Json& p) { return stringForKey(p, "status"); }

  Json shelf(const Params& viewer) {
    // The server refuses a list request without a uid, so one is put in front of whatever the
    // viewer adds.
    Params p = {{"uid", "7"}, {"countryname", ""}};
    p.insert(p.end(), viewer.begin(), viewer.end());
    Json answer = call("tavemo.scene.list", p);
    EXPECT_EQ(statusOf(answer), "success") << answer.dump();
    // Falls back to an empty object, so after a failed request the next at() throws and ends the
    // test.
    return answer.value("data", Json::object());
  }
  Json scene(const std::string& id, const std::string& tizhi = "A") {
    return call("tavemo.scene.get", {{"uid", "7"}, {"disease", ""}, {"tizhi", tizhi}, {"gender", "1"},
                                     {"birthday", "19800101"}, {"sceneId", id}});
  }

  // Keeps the order in which the server sent the entries, since callers compare whole rows. A
  // section that is not there gives an empty list.
  static std::vector<std::string> idsOf(const Json& shelf, const std::string& sectionId) {
    std::vector<std::string> ids;
    for (const auto& section : shelf.at("sections"))
      if (section.at("sectionId") == sectionId)
        for (const auto& s : section.at("scenes")) ids.push_back(s.at("sceneId").get<std::string>());
    return ids;
  }

  // The body of a picture URL of this server, or "" with a failed test.
  std::string picture(const std::string& url) {
    auto res = get(url);
    if (!res || res->status != 200) {
      ADD_FAILURE() << "no picture at " << url;
      return "";
    }
    return res->body;
  }
};

// Every "http:" reference in a document.
void remoteReferences(const Json& value, std::set<std::string>& out) {
  // The prefix keeps other strings of the document out, and the set folds a picture used on
  // several pages into one entry, as the comparison with the shelf's list needs.
  if (value.is_string() && value.get<std::string>().starts_with("http:")) out.insert(value.get<std::string>());
  if (value.is_structured())
    for (const auto& child : value) remoteReferences(child, out);
}

// A GIF of at least four frames, no two neighbours alike, each shown for a while.
bool moves(const std::string& bytes) {
  // The decoded surfaces belong to the caller, so the function has one exit, after they are
  // destroyed.
  auto frames = platform::render::GifDecoder::decode(bytes);
  bool ok = frames.size() >= 4;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    cairo_surface_t* a = frames[i].surface;
    // Wraps round, so with four frames the pairs are 0-1, 1-2, 2-3 and 3-0: the jump back to the
    // start has to be visible too.
    cairo_surface_t* b = frames[(i + 1) % frames.size()].surface;
    // Cairo requires a flush before the pixels of a surface are read directly.
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    // Stride times height covers the whole pixel buffer, including any padding at the end of a
    // row.
    std::size_t size = static_cast<std::size_t>(cairo_image_surface_get_stride(a) * cairo_image_surface_get_height(a));
    ok = ok && frames[i].delay >= 0.05 &&
         std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), size) != 0;
  }
  for (auto& f : frames) cairo_surface_destroy(f.surface);
  return ok;
}

// Walks from the shelf to each entry's cover, document and pictures, then compares the served JSON
// with what the parser made of it. The sets and counters gathered on the way are checked at the
// end, so that the branches inside the loops cannot pass by never running.
TEST_P(SceneMethodsTest, EveryEntryOfTheShelfIsServedWholeAndParsesWithNothingLeftOut) {
  Json data = shelf({{"tizhi", "B"}, {"gender", "2"}, {"birthday", "19700505"}, {"cityname", "广州市"},
                     {"provincename", "广东省"}});
  ASSERT_FALSE(data.at("etag").get<std::string>().empty());
  std::set<std::string> types, foodLists, guides;
  std::size_t gifs = 0, widePictures = 0;
  for (const auto& section : data.at("sections")) {
    EXPECT_FALSE(section.at("title").get<std::string>().empty());
    EXPECT_FALSE(section.at("v").get<std::string>().empty());
    for (const auto& entry : section.at("scenes")) {
      const std::string id = entry.at("sceneId"), type = entry.at("sceneType");
      SCOPED_TRACE(id);
      types.insert(type);
      EXPECT_GT(entry.at("width").get<double>(), 0);
      EXPECT_GT(entry.at("height").get<double>(), 0);
      // The cover at both densities, at the size the entry gives.
      std::string cover = entry.at("coverImageUrl");
      auto plain = platform::render::Image::fromData(picture(cover));
      auto dense = platform::render::Image::fromData(picture(cover.substr(0, cover.size() - 4) + "@2x.png"));
      ASSERT_TRUE(plain && dense);
      EXPECT_EQ(plain->size().width, entry.at("width").get<double>());
      // The entry gives its size in points of the plain picture; the dense one has twice as many
      // pixels each way.
      EXPECT_EQ(dense->size().height, 2 * entry.at("height").get<double>());
      if (type == "typefoodlist") foodLists.insert(id);
      // Only a magazine has a document to fetch. The other kinds are shortcuts, which list no
      // resources and are refused by tavemo.scene.get.
      if (type != "typemagazine") {
        EXPECT_TRUE(entry.at("resources").empty());
        EXPECT_EQ(statusOf(scene(id)), "failure") << "a shortcut has no document";
        continue;
      }
      if (!guides.insert(id).second) continue;  // the same guide in two sections
      Json answer = scene(id);
      ASSERT_EQ(statusOf(answer), "success") << answer.dump();
      const Json& doc = answer.at("data");

      // The shelf lists exactly the pictures the document uses, and each is a real picture.
      std::set<std::string> used, listed;
      remoteReferences(doc, used);
      for (const auto& r : entry.at("resources")) listed.insert(r.get<std::string>());
      // Compared both ways: a picture missing from the list and a listed one that no page uses
      // both fail.
      EXPECT_EQ(used, listed);
      for (const auto& url : listed) {
        std::string bytes = picture(url);
        // An animated picture has to pass moves() and then still load as an ordinary image below.
        if (url.size() > 4 && url.substr(url.size() - 4) == ".gif") {
          EXPECT_TRUE(moves(bytes)) << url;
          ++gifs;
        }
        auto image = platform::render::Image::fromData(bytes);
        ASSERT_TRUE(image) << url;
        // Wide pictures are only counted here; one among all the guides is enough for the check at
        // the end.
        if (image->size().width >= 640) ++widePictures;
      }

      // The document is turned back into text so that it goes through the parser's public entry,
      // as JSON received from a server would.
      auto parsed = SceneParser::getSceneFromJsonString(jsonText(doc));
      ASSERT_TRUE(parsed);
      EXPECT_EQ(parsed->sceneID, id);
      EXPECT_EQ(parsed->sceneTitle, entry.at("title"));
      EXPECT_TRUE(parsed->needPaging && parsed->needPageController && parsed->needPageBounces);
      ASSERT_FALSE(parsed->pageKeysOfGroup(parsed->rootGroupNum).empty());
      std::size_t catalogue = 0, goodsPages = 0;
      // Groups name their pages by key, so each key must lead to a page that the parser kept.
      for (const auto& [group, keys] : parsed->groups) {
        EXPECT_FALSE(keys.empty()) << group;
        for (const auto& key : keys) EXPECT_TRUE(parsed->pages.count(key)) << group << " → " << key;
      }
      for (const auto& [key, page] : doc.at("pages").items()) {
        // at() throws if the parser dropped a page that the document has, which ends the test.
        const ScenePage& p = parsed->pages.at(key);
        EXPECT_FALSE(p.pageID.empty());
        // Pages that are not content pages carry a goods list and no rows to check, hence the
        // continue at the end of this branch.
        if (!p.isContentPage()) {
          ++goodsPages;
          ASSERT_FALSE(p.goodsList.empty());
          for (const auto& section : p.goodsList) {
            EXPECT_FALSE(section.at("section").at("title").get<std::string>().empty());
            for (const auto& item : section.at("items"))
              for (const char* k : {"foodid", "foodname"}) EXPECT_FALSE(stringForKey(item, k).empty()) << key;
          }
          continue;
        }
        // No row dropped as unknown, no symbol without a picture, every picture sized.
        EXPECT_EQ(p.contents.size(), page.at("contents").size()) << key;
        for (const auto& content : p.contents) {
          // The number decides which class the static_cast below may name. The cast itself checks
          // nothing, so the test of the type has to come first.
          int type = content->getContentType();
          if (type == 10000 || type == 10001) {
            const auto& image = static_cast<const ScenePageImage&>(*content);
            EXPECT_FALSE(image.imageName.empty()) << key;
            // Both image types need a name, but only 10001 must bring its own width and height.
            if (type == 10001) {
              EXPECT_TRUE(image.imageWidth > 0 && image.imageHeight > 0) << key;
            }
          }
          if (type == 301) {
            ++catalogue;
            const auto& index = static_cast<const ScenePageIndex&>(*content);
            // A catalogue row leads to a group of pages; an empty group would make it a link to
            // nowhere.
            EXPECT_FALSE(parsed->pageKeysOfGroup(index.targetGroupNum).empty()) << key;
            EXPECT_FALSE(index.targetGroupTitle.empty());
            EXPECT_FALSE(index.subContent.empty());
          }
        }
        if (page.contains("headerImages")) {
          EXPECT_EQ(p.headerImages.size(), page.at("headerImages").at("imgs").size());
          EXPECT_GT(p.headerHeight, 0);
        }
        if (p.iLikeIsShow) {
          EXPECT_EQ(p.iLikeTitle, "喜欢");
        }
      }
      // These hold for each guide, as both counters start again with every document: at least two
      // catalogue rows and exactly one goods page.
      EXPECT_GE(catalogue, 2u);
      EXPECT_EQ(goodsPages, 1u);
    }
  }
  // Equality of the sets demands that all four kinds occur on this shelf and that no fifth one
  // does.
  EXPECT_EQ(types, (std::set<std::string>{"typemagazine", "typerecipe", "typefoodlist", "typesearch"}));
  EXPECT_EQ(foodLists, (std::set<std::string>{"101", "102", "103", "104"}));
  EXPECT_GE(gifs, 1u);
  EXPECT_GE(widePictures, 1u);
}

// Every case must come back as an answer with the status "failure" and a message, not as a dropped
// connection or an empty body. Most cases differ from a good request in one parameter, which what
// names in the failure text.
TEST_P(SceneMethodsTest, UnknownScenesAndMalformedRequestsGetAClearFailure) {
  struct Case {
    const char* what;
    std::string method;
    Params parameters;
  } cases[] = {
      {"unknown scene", "tavemo.scene.get", {{"uid", "7"}, {"sceneId", "no-such-guide"}}},
      {"no scene id", "tavemo.scene.get", {{"uid", "7"}}},
      {"a path for an id", "tavemo.scene.get", {{"uid", "7"}, {"sceneId", "../foods/catalog"}}},
      {"a huge id", "tavemo.scene.get", {{"uid", "7"}, {"sceneId", std::string(1000, 'x')}}},
      {"no uid", "tavemo.scene.get", {{"sceneId", "spring"}}},
      {"no uid on the list", "tavemo.scene.list", {{"tizhi", "A"}}},
      {"a uid that is no number", "tavemo.scene.list", {{"uid", "{\"a\":1}"}}},
      {"no uid for a count", "tavemo.scene.favorite", {{"sceneId", "spring"}, {"pageId", "spring-cover"}}},
      {"unknown page", "tavemo.scene.favorite", {{"uid", "7"}, {"sceneId", "spring"}, {"pageId", "nope"}}},
      {"unknown scene's page", "tavemo.scene.favorite", {{"uid", "7"}, {"sceneId", "nope"}, {"pageId", "spring-cover"}}},
  };
  for (const auto& c : cases) {
    // The third argument is the cacheable flag, false just for the vote method.
    Json answer = call(c.method, c.parameters, c.method != "tavemo.scene.favorite");
    EXPECT_EQ(statusOf(answer), "failure") << c.what;
    EXPECT_FALSE(stringForKey(answer, "status_msg").empty()) << c.what;
  }
  // Values of the wrong kind for the viewer only lose their effect.
  Json odd = call("tavemo.scene.list", {{"uid", "7"}, {"tizhi", "[1,2]"}, {"gender", "x"}, {"birthday", "99999999"},
                                        {"provincename", std::string(5000, 'z')}});
  // In contrast to the cases above, a bad type, sex, birthday or province still gets a shelf with
  // sections; only a bad or missing uid is refused.
  ASSERT_EQ(statusOf(odd), "success") << odd.dump();
  EXPECT_FALSE(odd.at("data").at("sections").empty());
}

// Follows two pages through a series of votes. On spring-cover the count goes 0, 1, 1, 2: the
// repeated vote of a adds nothing and that of b adds one. The later expectations build on these
// counts, so the order of the calls matters.
TEST_P(SceneMethodsTest, AVoteCountsOncePerAccountAndOnlyForTheSignedAccount) {
  std::string a = addAccount("a@example.com", "secret-a"), b = addAccount("b@example.com", "secret-b");
  // The uid named in the parameters and the account that signs are passed apart, which lets a test
  // name a while signing as b. A signer of "0" stands for no account.
  auto favorite = [&](const std::string& uidParam, const std::string& signer, const std::string& secret, bool vote,
                      const std::string& page = "spring-cover") {
    Params p = {{"uid", uidParam}, {"sceneId", "spring"}, {"pageId", page}};
    // Without this parameter the same method just reports the count.
    if (vote) p.push_back({"vote", "doVote"});
    return call("tavemo.scene.favorite", p, false, signer, secret);
  };
  auto countOf = [](const Json& answer) { return answer.at("data").at("count").get<std::int64_t>(); };

  EXPECT_EQ(countOf(favorite(a, "0", "0", false)), 0);
  EXPECT_EQ(countOf(favorite(a, a, "secret-a", true)), 1);
  env.clock().advanceBy(1);  // a request of its own, not a repeat of the one signed in the same second
  EXPECT_EQ(countOf(favorite(a, a, "secret-a", true)), 1) << "a second vote of the same account";
  EXPECT_EQ(countOf(favorite(b, b, "secret-b", true)), 2);
  EXPECT_EQ(countOf(favorite(b, "0", "0", false)), 2) << "asking changes nothing";
  // The same account may vote again on another page, which starts from its own zero.
  EXPECT_EQ(countOf(favorite(a, a, "secret-a", true, "spring-2-1")), 1) << "pages count apart";

  // Nobody votes in another's name, or without signing in.
  Json unsigned_ = favorite(a, "0", "0", true);
  EXPECT_EQ(statusOf(unsigned_), "failure");
  // The signature is a valid one of b, so the refusal comes from the uid not being the signer's.
  Json forged = favorite(a, b, "secret-b", true, "spring-2-1");
  EXPECT_EQ(statusOf(forged), "failure");
  // Still the single vote from before, so the refused one left no trace.
  EXPECT_EQ(countOf(favorite(a, "0", "0", false, "spring-2-1")), 1);

  // The votes are kept by the server across a restart.
  server->stop();
  // Starts again after the stop above; the count of 2 for spring-cover, from a and b, must still
  // be there.
  startServer();
  env.clock().advanceBy(1);
  EXPECT_EQ(countOf(favorite(a, "0", "0", false)), 2);
}

// Sets the server's clock to a day and compares the rows for a viewer. The H case has room for
// teasoup in third place for 广东省. The D case has the same province, but tizhi-D, autumn, women and
// solarterms already fill the four places, so teasoup is left out.
TEST_P(SceneMethodsTest, TheShelfFollowsTypeSeasonSexAgeAndPlace) {
  struct Case {
    const char* day;
    Params viewer;
    // The complete row in its exact order, so an extra entry fails as well as a missing one.
    std::vector<std::string> forYou;
    std::string firstSeason, firstType;
  } cases[] = {
      {"2026-01-01 08:00:00", {{"tizhi", "B"}, {"gender", "1"}, {"birthday", "19900101"}, {"provincename", "北京市"}},
       {"tizhi-B", "winter"}, "winter", "tizhi-B"},
      // Spring begins with 立春 (4 February 2026), not with March.
      {"2026-02-10 08:00:00", {{"tizhi", "N"}}, {"spring"}, "spring", "tizhi-A"},
      {"2026-06-15 08:00:00", {{"tizhi", "N"}, {"gender", "0"}, {"birthday", "0"}}, {"summer"}, "summer", "tizhi-A"},
      {"2026-04-02 08:00:00", {{"tizhi", "H"}, {"gender", "1"}, {"birthday", "19960310"}, {"provincename", "广东省"}},
       {"tizhi-H", "spring", "teasoup"}, "spring", "tizhi-H"},
      // Type, season, sex and age outrank the place, and the row holds four.
      {"2026-10-20 08:00:00", {{"tizhi", "D"}, {"gender", "2"}, {"birthday", "19600101"}, {"provincename", "广东省"}},
       {"tizhi-D", "autumn", "women", "solarterms"}, "autumn", "tizhi-D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    // Must come before the shelf is asked for, since the season is taken from this clock.
    env.clock().set(*HiRequest::parseRequestTime(c.day));
    Json data = shelf(c.viewer);
    EXPECT_EQ(idsOf(data, "foryou"), c.forYou);
    auto seasons = idsOf(data, "seasons"), types = idsOf(data, "types");
    // The rows of seasons and types keep all their guides whatever the viewer; only the one in
    // front changes. For type N, which gets no type guide in its own row, the types begin with
    // tizhi-A.
    ASSERT_EQ(seasons.size(), 4u);
    ASSERT_EQ(types.size(), 9u);
    EXPECT_EQ(seasons.front(), c.firstSeason);
    EXPECT_EQ(types.front(), c.firstType);
  }
}

namespace fs = std::filesystem;

// The guides' content files and pictures (and the foods they name) copied into a folder of
// the test's own, to be changed there.
fs::path copyOfGuides(const fs::path& root) {
  fs::path from = server::LocalServer::defaultContentDir(), to = root / "content";
  // The nested picture folder is needed as well, because the catalogue refuses a guide whose
  // picture is missing.
  for (const char* part : {"scenes", "foods", "rules", "m/kx/scenes"}) {
    fs::create_directories(to / part);
    fs::copy(from / part, to / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  return to;
}

std::map<std::string, std::string> versionsOf(const server::SceneCatalog& catalog, const std::string& base) {
  std::map<std::string, std::string> out;
  // The same viewer in every call, so two maps can differ only through the catalogue or the base
  // address.
  server::SceneCatalog::Viewer viewer{"C", "1", "19800101", "", "", "20260101"};
  Json shelf = catalog.shelf(viewer, base);
  for (const auto& section : shelf.at("sections"))
    for (const auto& s : section.at("scenes")) out[s.at("sceneId")] = s.at("v");
  return out;
}

// Changes the first occurrence only. The text must be there: otherwise the file would stay as it
// was and a test could pass without having changed anything.
void replaceInFile(const fs::path& file, const std::string& from, const std::string& to) {
  // Binary mode keeps the bytes as they are, so the replacement is the only difference in the
  // file.
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  writeFile(file, text);
}

// Takes the versions, changes the text of spring and one picture of summer, and loads again.
// Versions are taken before the edits, from a catalogue already loaded.
TEST(SceneCatalog, AGuidesVersionChangesWithItsTextOrItsPicturesAndWithNothingElse) {
  TestEnvironment env;
  fs::path content = copyOfGuides(env.root());
  std::string error;
  auto before = server::SceneCatalog::load(content, error);
  ASSERT_TRUE(before) << error;
  auto original = versionsOf(*before, "http://127.0.0.1:1");
  EXPECT_EQ(versionsOf(*before, "http://127.0.0.1:2"), original) << "the address is not content";
  // Counts distinct ids, since a guide that stands in two sections fills one place in the map.
  EXPECT_EQ(original.size(), 23u);

  replaceInFile(content / "scenes/guides/spring.json", "春天从立春开始", "春季从立春开始");
  {
    // Appending alters the bytes but not the name. The block closes the stream, so the change is
    // on disk before the second load.
    std::ofstream picture(content / "m/kx/scenes/summer/header.jpg", std::ios::binary | std::ios::app);
    picture << "changed";
  }
  auto after = server::SceneCatalog::load(content, error);
  ASSERT_TRUE(after) << error;
  auto changed = versionsOf(*after, "http://127.0.0.1:1");
  for (const auto& [id, version] : original) {
    bool touched = id == "spring" || id == "summer";
    // Checks both directions: the two touched guides must get a new version and all the others
    // must keep theirs.
    EXPECT_EQ(changed.at(id) != version, touched) << id;
  }
}

// Each case makes one edit to content that otherwise loads, so the refusal can be traced to that
// edit. Turning the first "{" of a guide into "[" is enough to make it invalid JSON.
TEST(SceneCatalog, ContentThatDoesNotHoldTogetherIsRefusedWithAReason) {
  struct Case {
    const char* what;
    const char* file;
    std::string from, to;
  } cases[] = {
      {"not JSON", "scenes/guides/winter.json", "{", "["},
      {"a goods list naming no food", "scenes/guides/spring.json", "\"71\"", "\"99999\""},
      {"a catalogue entry leading nowhere", "scenes/guides/autumn.json", "\"targetGroupNum\": \"3\"",
       "\"targetGroupNum\": \"77\""},
      {"a missing picture", "scenes/guides/spring.json", "picture:spring-walk.jpg", "picture:nowhere.jpg"},
      {"a picture outside its folder", "scenes/guides/spring.json", "picture:spring-walk.jpg", "picture:../x.jpg"},
      {"an id that is a path", "scenes/shelf.json", "\"teasoup\"", "\"../teasoup\""},
      {"an unknown entry kind", "scenes/guides/101.json", "typefoodlist", "typewhatever"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so that the damage of one does not carry over to the next.
    TestEnvironment env;
    fs::path content = copyOfGuides(env.root());
    replaceInFile(content / c.file, c.from, c.to);
    std::string error;
    EXPECT_FALSE(server::SceneCatalog::load(content, error));
    EXPECT_FALSE(error.empty());
  }
}

// Fetches each picture of one guide once, then one of them many times in parallel, and compares
// the server's counts.
TEST_P(SceneMethodsTest, TheServerCountsEveryWholeFetchOfEachPicture) {
  Json spring, data = shelf({{"tizhi", "A"}});
  for (const auto& section : data.at("sections"))
    for (const auto& s : section.at("scenes"))
      if (s.at("sceneId") == "spring") spring = s;
  // The guide has to be found first; on a null value the at() below would throw.
  ASSERT_FALSE(spring.is_null());
  ASSERT_GE(spring.at("resources").size(), 5u);
  for (const auto& url : spring.at("resources")) picture(url);
  // A second loop, so the counts are read after all the fetches. A picture listed twice would show
  // as 2 here.
  for (const auto& url : spring.at("resources"))
    EXPECT_EQ(server->fileFetchCount(target(url)), 1u) << url;

  // From several connections at once, every fetch is counted; a missing file is not a fetch.
  std::string header = target(spring.at("resources")[0]);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Each thread has its own client and so its own connection; the requests really do overlap
      // at the server.
      httplib::Client own(server->baseUrl());
      for (int i = 0; i < 10; ++i) own.Get(header.c_str());
    });
  for (auto& t : threads) t.join();
  // 1 from the loop above plus 4 threads times 10 fetches.
  EXPECT_EQ(server->fileFetchCount(header), 41u);
  EXPECT_EQ(get(server->baseUrl() + "/m/kx/scenes/spring/none.png")->status, 404);
  // The path must have no entry at all, not merely an entry of zero.
  EXPECT_EQ(server->fileFetchCounts().count("/m/kx/scenes/spring/none.png"), 0u);
}

// The goods of a served guide, every section's items in order.
std::vector<Json> goodsOf(const Json& answer) {
  std::vector<Json> items;
  // Pages without a goods list count as having an empty one, so content pages add nothing.
  for (const auto& [key, page] : answer["data"]["pages"].items())
    for (const auto& section : page.value("goodslist", Json::array()))
      for (const auto& item : section.at("items")) items.push_back(item);
  return items;
}

// Returns a pointer into item, valid only while item lives, or null when it has no list of
// cautions or none for this disease.
const Json* cautionFor(const Json& item, const std::string& disease) {
  const Json* cautions = objectForKeyNotNull(item, "cautions");
  if (cautions && cautions->is_array())
    for (const auto& c : *cautions)
      if (stringForKey(c, "disease") == disease) return &c;
  return nullptr;
}

TEST_P(SceneMethodsTest, GoodsCarryTheirFactsAndTheCautionOfEveryDiseaseTheyDoNotSuit) {
  // Every entry of every guide has its facts; every one high in purine brings the line for
  // 痛风 (7), which the app shows to a user who has it, whatever the guide's version.
  int purine = 0;
  // The guides are asked for as type B, which has no allergy or heat rule tested here; the types
  // that lose entries are checked further down.
  for (const std::string& id : {"winter", "women", "autumn", "tizhi-A", "tizhi-C", "teasoup"}) {
    Json answer = scene(id, "B");
    ASSERT_EQ(statusOf(answer), "success") << id;
    for (const Json& item : goodsOf(answer)) {
      SCOPED_TRACE(id + " " + stringForKey(item, "foodname"));
      ASSERT_TRUE(item.contains("facts") && item["facts"].is_array() && !item["facts"].empty());
      bool high = std::find(item["facts"].begin(), item["facts"].end(), "purine") != item["facts"].end();
      const Json* gout = cautionFor(item, "7");
      // One way only: high purine demands the line for disease 7, but the line may also stand on
      // an item without that fact.
      if (high) {
        EXPECT_TRUE(gout);
      }
      if (gout) {
        EXPECT_NE(stringForKey(*gout, "text").find("痛风"), std::string::npos) << jsonText(*gout);
      }
      // Adds 1 for true. The total is checked after the loop, so the rule cannot hold just because
      // no item was high in purine.
      purine += high;
    }
  }
  EXPECT_GE(purine, 5);
  // 羊肉 in the winter guide: the lines for 痛风 and 高脂血症, none for 颈椎病.
  std::optional<Json> lamb;
  // Keeps a copy, because the vector from goodsOf() is gone after the loop and cautionFor()
  // returns pointers into the item.
  for (const Json& item : goodsOf(scene("winter", "B")))
    if (stringForKey(item, "foodname") == "羊肉") lamb = item;
  ASSERT_TRUE(lamb);
  // Has to be an ASSERT, as the next line dereferences the result.
  ASSERT_TRUE(cautionFor(*lamb, "7") && cautionFor(*lamb, "3"));
  EXPECT_TRUE(stringForKey(*cautionFor(*lamb, "7"), "text").starts_with("羊肉"));
  EXPECT_FALSE(cautionFor(*lamb, "21"));
  // A type is never offered what its rules forbid: 羊肉 (性热) is left out for 阴虚 (D), and
  // the allergic type's own guide keeps every entry, none of them an allergen.
  for (const Json& item : goodsOf(scene("winter", "D"))) EXPECT_NE(stringForKey(item, "foodname"), "羊肉");
  auto allergic = goodsOf(scene("tizhi-I", "I"));
  // All 12 entries must be left: had one been an allergen, the server would have dropped it and
  // the loop below would not notice.
  EXPECT_EQ(allergic.size(), 12u);
  for (const Json& item : allergic)
    for (const char* tag : {"soy", "fish", "shellfish", "egg", "milk", "fawu"})
      EXPECT_EQ(std::find(item["facts"].begin(), item["facts"].end(), tag), item["facts"].end())
          << stringForKey(item, "foodname") << " " << tag;
}

// Runs every TEST_P above once per engine, named by engineName. The SceneCatalog tests are plain
// TESTs without a server and run once.
INSTANTIATE_TEST_SUITE_P(Engines, SceneMethodsTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
