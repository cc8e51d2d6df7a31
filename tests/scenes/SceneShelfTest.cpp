// The shelf's data: building it from the list document, the row keys by versions, the row
// sizes, the stored shelf and the per-user markers of a scene version.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "scenes/Scene.h"
#include "scenes/SceneWholeShelf.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

// Builds one scene entry. The extra fields are written after the basic ones, so they can add a
// field or replace one: passing a title overrides the default made from the id. The default scene
// type is one that counts as downloadable.
Json entry(const std::string& id, const std::string& version, Json extra = Json::object()) {
  Json e = {{"sceneId", id}, {"v", version}, {"title", "指南" + id}, {"sceneType", "typemagazine"}};
  for (auto& [key, value] : extra.items()) e[key] = value;
  return e;
}

// Sections take their scenes as ready JSON, which lets a test pass an empty array or entries with
// odd fields.
Json section(const std::string& id, Json scenes) {
  return {{"sectionId", id}, {"v", "1"}, {"title", "栏目" + id}, {"scenes", std::move(scenes)}};
}

// The keys come back in insertion order, so comparing the whole vector checks the order as well as
// the contents.
std::vector<std::string> keysOf(const SceneShelfSingleRow& row) { return row.subScenesData.allKeys(); }

// The same rule is checked at two levels, sections within the shelf and scenes within a row: a
// repeated id takes the later content but keeps the earlier position.
TEST(SceneShelfTest, ABuiltShelfKeepsTheDocumentsOrderAndRepeatedIdsReplaceInPlace) {
  test::TestEnvironment env;
  SceneWholeShelf shelf;
  const Json doc = {{"etag", "e7"},
                    {"sections", Json::array({section("b", Json::array({entry("1", "3"), entry("2", "1"),
                                                                        entry("1", "4", {{"title", "新版"}})})),
                                              section("a", Json::array({entry("9", "2")})),
                                              section("b", Json::array({entry("5", "1")})), "not a section",
                                              section("", Json::array({entry("7", "1")}))})}};
  ASSERT_TRUE(shelf.setShelfWithDictionary(doc));
  EXPECT_EQ(shelf.shelfVersion, "e7");
  // "b" keeps its first place with the later section's content; an id-less section is left out.
  EXPECT_EQ(shelf.sceneRowDataHouse.allKeys(), (std::vector<std::string>{"b", "a"}));
  auto b = shelf.rowAtIndex(0);
  // The later section replaces the earlier one and is not merged with it: scenes 1 and 2 are gone
  // and 5 is left.
  EXPECT_EQ(keysOf(*b), std::vector<std::string>{"5"});
  // The raw document is kept whole, including the parts that were left out of the rows.
  EXPECT_EQ(shelf.rawDictionary, doc);

  // The first "b" section was replaced in the shelf, so its row is built by hand here. Adding 1, 2
  // and 1 again must leave the keys 1, 2, with the second title for 1.
  SceneShelfSingleRow row;
  for (const auto& e : doc["sections"][0]["scenes"]) {
    auto scene = std::make_shared<Scene>();
    scene->sceneID = e["sceneId"];
    scene->sceneTitle = e["title"];
    row.addSingleScene(scene);
  }
  // A null scene is ignored and leaves no key behind.
  row.addSingleScene(nullptr);
  EXPECT_EQ(keysOf(row), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ((*row.subScenesData.objectForKey("1"))->sceneTitle, "新版");
}

// The three entries differ in their cover size: both sides given, the height missing, and a
// negative width.
TEST(SceneShelfTest, EntryFieldsTakeTheirValuesAndTheCoverSizeNeedsBothSides) {
  test::TestEnvironment env;
  SceneWholeShelf shelf;
  const Json doc = {{"sections", Json::array({section("s", Json::array({
                                    entry("1", "2", {{"coverImageUrl", "http://h/c/cover.png"}, {"isNew", "1"},
                                                     {"width", 100}, {"height", "130"},
                                                     {"resources", Json::array({"http://h/p/a.png", 5, ""})}}),
                                    entry("2", "1", {{"width", 90}, {"sceneType", "typerecipe"}}),
                                    entry("3", "1", {{"width", -4}, {"height", 20}}),
                                }))})}};
  ASSERT_TRUE(shelf.setShelfWithDictionary(doc));
  auto row = shelf.rowAtIndex(0);
  // Two steps are needed to reach the scene: the lookup result leads to the stored shared pointer,
  // and that one to the scene.
  const Scene& first = **row->subScenesData.objectForKey("1");
  EXPECT_EQ(first.sceneIcon, "http://h/c/cover.png");
  EXPECT_EQ(first.sceneIsNew, "1");
  EXPECT_EQ(first.iconSize, (platform::geometry::Size{100, 130}));
  // The number 5 and the empty string are dropped from the resources.
  EXPECT_EQ(first.resources, std::vector<std::string>{"http://h/p/a.png"});
  EXPECT_TRUE(first.isDownloadable());
  const Scene& second = **row->subScenesData.objectForKey("2");
  // A width of 90 without a height is no usable size, so the width is dropped too.
  EXPECT_EQ(second.iconSize, (platform::geometry::Size{0, 0}));
  EXPECT_FALSE(second.isDownloadable());
  // Here both sides are given, so the size is kept and the negative width is raised to 0.
  EXPECT_EQ((*row->subScenesData.objectForKey("3"))->iconSize, (platform::geometry::Size{0, 20}));
  // 12 + (100 + 10) + (0 + 10) + (0 + 10); the tallest cover, 130.
  EXPECT_EQ(row->calculateRowSize(), (platform::geometry::Size{142, 130}));
}

// An empty row already has the starting width of 12 and the least height of 80.
TEST(SceneShelfTest, RowSizesAreTruncatedAsTheyGrowAndNeverLowerThan80) {
  SceneShelfSingleRow row;
  EXPECT_EQ(row.calculateRowSize(), (platform::geometry::Size{12, 80}));
  // The fractions are chosen so that the moment of truncation matters: cutting once at the end
  // would give 12 + 60.7 + 30.6 = 103.3, so 103, where cutting after each scene gives 102. Both
  // heights lie below 80, so the minimum applies.
  for (const auto& [id, size] : std::vector<std::pair<std::string, platform::geometry::Size>>{{"a", {50.7, 60.9}},
                                                                                              {"b", {20.6, 79.5}}}) {
    auto scene = std::make_shared<Scene>();
    scene->sceneID = id;
    scene->iconSize = size;
    row.addSingleScene(scene);
  }
  // trunc(12 + 60.7) = 72, trunc(72 + 30.6) = 102.
  EXPECT_EQ(row.calculateRowSize(), (platform::geometry::Size{102, 80}));
}

// A row's version is its section id, a dot and the scene versions joined without a separator: "3"
// and "12" give "s1.312". A change in a scene's version therefore changes the name of the row.
TEST(SceneShelfTest, SectionVersionsNameTheRowByItsScenesVersions) {
  test::TestEnvironment env;
  SceneWholeShelf shelf;
  ASSERT_TRUE(shelf.setShelfWithDictionary(
      {{"sections", Json::array({section("s1", Json::array({entry("a", "3"), entry("b", "12")})),
                                 section("s2", Json::array())})}}));
  EXPECT_EQ(shelf.getSectionVersion("s1"), "s1.312");
  // A known section without scenes still has a version, ending at the dot; "-1" is the answer for
  // an empty or unknown id.
  EXPECT_EQ(shelf.getSectionVersion("s2"), "s2.");
  EXPECT_EQ(shelf.getSectionVersion(""), "-1");
  EXPECT_EQ(shelf.getSectionVersion("nope"), "-1");
}

// A refused document must leave the shelf as it was, so the new content may not replace the old
// before the document has proved usable.
TEST(SceneShelfTest, UnusableDocumentsChangeNothing) {
  test::TestEnvironment env;
  SceneWholeShelf shelf;
  const Json good = {{"etag", "1"}, {"sections", Json::array({section("s", Json::array({entry("a", "1")})) })}};
  ASSERT_TRUE(shelf.setShelfWithDictionary(good));
  // The cases run from broken text through valid JSON of the wrong shape to a shelf without
  // sections. The last one is cut short by a missing brace, although its section looks complete.
  for (const std::string text : {"", "{", "[]", "{}", "\"shelf\"", R"({"sections":"many"})", R"({"sections":{"a":1}})",
                                 R"({"etag":"2"})", R"({"sections":[{"sectionId":"s","scenes":[{"sceneId":"a"}]})"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(shelf.setShelfWithJsonString(text));
    // Checked after every case, so a partial change made by one bad document cannot be hidden by
    // the next.
    EXPECT_EQ(shelf.rawDictionary, good);
    EXPECT_EQ(shelf.sceneRowDataHouse.count(), 1u);
  }
  // Wrong types inside a usable document: the parts that make sense stay.
  ASSERT_TRUE(shelf.setShelfWithJsonString(
      R"({"sections":[{"sectionId":7,"title":["x"],"scenes":[{"sceneId":{"a":1}},{"sceneId":3,"v":2,"width":"w","height":null,"resources":"r"},"s"]}]})"));
  auto row = shelf.rowAtIndex(0);
  // Ids and versions on the shelf accept numbers and turn them into text, so 7 becomes "7". A
  // title of the wrong type becomes empty.
  EXPECT_EQ(row->sectionID, "7");
  EXPECT_EQ(row->sectionTitle, "");
  // The scene whose id is an object and the bare "s" are left out; the scene with the numeric id 3
  // stays, with its unusable width and resources ignored.
  ASSERT_EQ(keysOf(*row), std::vector<std::string>{"3"});
  EXPECT_EQ((*row->subScenesData.objectForKey("3"))->sceneVersion, "2");
  EXPECT_TRUE((*row->subScenesData.objectForKey("3"))->resources.empty());
}

TEST(SceneShelfTest, AStoredShelfComesBackDatedTwoMinutesBack) {
  test::TestEnvironment env;
  EXPECT_EQ(SceneWholeShelf::getPreviousCacheShelf("42"), nullptr);
  // The shelf is stored under the user id followed by "sceneshelf". An empty string stored there
  // counts as no shelf.
  platform::UserDefaults::standard()->setString("", "42sceneshelf");
  EXPECT_EQ(SceneWholeShelf::getPreviousCacheShelf("42"), nullptr);

  SceneWholeShelf shelf;
  ASSERT_TRUE(shelf.setShelfWithDictionary({{"sections", Json::array({section("s", Json::array({entry("a", "1")}))})}}));
  ASSERT_TRUE(shelf.persistentJsonDataWithUID("42"));
  auto restored = SceneWholeShelf::getPreviousCacheShelf("42");
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->rawDictionary, shelf.rawDictionary);
  ASSERT_TRUE(restored->updatedTime);
  // The restored shelf is dated 120 seconds before the current time. The comparison is exact, so
  // it needs a clock that stands still between the restore and this line.
  EXPECT_EQ(platform::Clock::currentTime() - *restored->updatedTime, std::chrono::seconds(120));
  // The user id is part of the key, so another user finds nothing.
  EXPECT_EQ(SceneWholeShelf::getPreviousCacheShelf("7"), nullptr);
}

// Both markers live in the user defaults under keys made of the user id, the scene id and the
// version. Changing one of these is enough to make a marker disappear from view.
TEST(SceneShelfTest, MarkersBelongToOneUserAndOneVersion) {
  test::TestEnvironment env;
  Scene scene;
  scene.sceneID = "g1";
  scene.sceneVersion = "3";
  EXPECT_FALSE(scene.isAlreadyDownloaded("42"));
  // An empty object, null and an empty user id must each store nothing, or the scene would count
  // as downloaded without any content.
  scene.persistServerResponseJson(Json::object(), "42");
  scene.persistServerResponseJson(nullptr, "42");
  scene.persistServerResponseJson({{"sceneId", "g1"}}, "");
  EXPECT_FALSE(scene.isAlreadyDownloaded("42"));
  EXPECT_FALSE(scene.isAlreadyDownloaded(""));

  scene.persistServerResponseJson({{"sceneId", "g1"}, {"sceneTitle", "春季养生"}}, "42");
  EXPECT_TRUE(scene.isAlreadyDownloaded("42"));
  EXPECT_FALSE(scene.isAlreadyDownloaded("43"));
  // The data key is user, "scenes", scene id, version and "data", joined by dots. The value is the
  // document as compact JSON text.
  EXPECT_EQ(platform::UserDefaults::standard()->stringForKey("42.scenes.g1.3.data"),
            std::optional<std::string>(R"({"sceneId":"g1","sceneTitle":"春季养生"})"));
  EXPECT_EQ(Scene::getServerResponseJson("42", "g1", "3"), std::optional<std::string>(R"({"sceneId":"g1","sceneTitle":"春季养生"})"));
  // Without a user or scene id no key can be formed, so the answer is empty even though data for
  // this scene exists.
  EXPECT_EQ(Scene::getServerResponseJson("", "g1", "3"), std::nullopt);
  EXPECT_EQ(Scene::getServerResponseJson("42", "", "3"), std::nullopt);

  // Downloading does not count as opening; the two markers are independent.
  EXPECT_FALSE(scene.isALreadyClicked("42"));
  scene.persistIsClickedInfo("42");
  EXPECT_TRUE(scene.isALreadyClicked("42"));
  // This key has its parts in another order than the data key, with "scenes" after the version.
  EXPECT_TRUE(platform::UserDefaults::standard()->stringForKey("42.g1.3.scenes.clicked").has_value());

  // A new version starts undownloaded and unopened.
  scene.sceneVersion = "4";
  EXPECT_FALSE(scene.isAlreadyDownloaded("42"));
  EXPECT_FALSE(scene.isALreadyClicked("42"));
}

}  // namespace
}  // namespace tavemo
