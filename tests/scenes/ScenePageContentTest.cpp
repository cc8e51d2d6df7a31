// Row sizes on a 320-point page and where the pictures of image references come from.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "scenes/ScenePageImage.h"
#include "scenes/ScenePageIndex.h"
#include "scenes/ScenePageText.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;
using platform::geometry::Size;
using platform::render::TextMeasurer;

// One word without a space; the tests join two of them with a space where a line needs a place to
// break.
const std::string kLongText(60, 'w');

class ScenePageContentTest : public ::testing::Test {
 protected:
  // A width or height of 0 means that the reference gives none. No file is made here, so a test
  // that needs one must put it in place itself.
  ScenePageImage picture(const std::string& sceneID, const std::string& reference, double width = 0,
                         double height = 0) {
    ScenePageImage image;
    image.sceneID = sceneID;
    image.contentType = 10001;
    image.imageName = reference;
    image.imageWidth = width;
    image.imageHeight = height;
    return image;
  }
  // An empty name gives a path that ends in a separator, so its parent_path() is the scene's own
  // folder.
  fs::path cacheFile(const std::string& sceneID, const std::string& name) {
    return folder_.folders().caches / "sceneImages" / sceneID / name;
  }
  // A real picture file copied from the resources.
  void copyPicture(const fs::path& to) {
    // copy_file does not create folders. Overwriting is needed too, since a test may already have
    // written a dummy file under the same name.
    fs::create_directories(to.parent_path());
    fs::copy_file(folder_.folders().resources / "images" / "separa_line.png", to, fs::copy_options::overwrite_existing);
  }

  test::TestEnvironment folder_;
};

TEST_F(ScenePageContentTest, TextRowsMeasureByTheirKind) {
  ScenePageText title(1);
  title.content = kLongText;
  // This kind has a fixed size, however long its text is.
  EXPECT_EQ(title.getSize(), (Size{280, 55}));

  ScenePageText paragraph(101);
  // Empty text has no width, but the 30 points of padding remain.
  EXPECT_EQ(paragraph.getSize(), (Size{0, 30}));
  paragraph.content = kLongText + " " + kLongText;
  const Size measured = TextMeasurer::sizeWithFont(paragraph.content, paragraph.font, {280, 1000});
  EXPECT_EQ(paragraph.getSize(), (Size{measured.width, measured.height + 30}));
  EXPECT_LE(paragraph.getSize().width, 280);
  EXPECT_GT(measured.height, TextMeasurer::lineHeight(paragraph.font));  // wrapped onto more lines

  ScenePageText indented(201);
  EXPECT_EQ(indented.getSize(), (Size{0, 30}));
  indented.content = kLongText;
  // This kind wraps at 255 points, 25 fewer than the paragraph above, with the same 30 points
  // added to the height.
  const Size inner = TextMeasurer::sizeWithFont(kLongText, indented.font, {255, 1000});
  EXPECT_EQ(indented.getSize(), (Size{inner.width, inner.height + 30}));
  EXPECT_LE(inner.width, 255);
}

TEST_F(ScenePageContentTest, ACatalogueEntryHasAOneLineHeadingAndAnOptionalSecondLine) {
  ScenePageIndex entry;
  entry.content = "饮食";
  // With no second line the height is the heading plus 36, so the heading's own height can be
  // taken from it and compared below.
  const double heading = entry.getSize().height - 36;
  EXPECT_EQ(entry.getSize().width, 250);
  EXPECT_GT(heading, 0);
  entry.content = kLongText + " " + kLongText;
  EXPECT_EQ(entry.getSize().height - 36, heading);  // cut at 22 points: one line
  entry.subContent = kLongText + " " + kLongText;
  // Unlike the heading, the second line may wrap within the 250-point width. It also brings a gap
  // of 10, which is absent while subContent is empty.
  const double second = TextMeasurer::sizeWithFont(entry.subContent, entry.subContentFont, {250, 1000}).height;
  EXPECT_EQ(entry.getSize(), (Size{250, heading + 10 + second + 36}));
}

TEST_F(ScenePageContentTest, APictureMeasuresByItsGivenSizeElseItsOwn) {
  EXPECT_EQ(picture("s", "separa_line.png", 100, 50).getSize(), (Size{100, 50}));
  // A width alone is not enough: with a height of 0 both given values are ignored and the file's
  // own 320 by 20 counts.
  EXPECT_EQ(picture("s", "separa_line.png", 100, 0).getSize(), (Size{320, 20}));
  EXPECT_EQ(picture("s", "missing.png").getSize(), (Size{0, 0}));
  EXPECT_EQ(picture("s", "").getSize(), (Size{0, 0}));
}

TEST_F(ScenePageContentTest, ARemotePictureUsesItsCacheCopyOnlyFromAThousandBytes) {
  const std::string reference = "http://img.example/guides/s1/flower.png";
  auto image = picture("s1", reference);
  // The cache name is the last part of the address; the folders before it play no role.
  EXPECT_EQ(image.getLocalCachePath(), cacheFile("s1", "flower.png"));
  EXPECT_FALSE(image.hasLocalCache());
  EXPECT_EQ(image.getImageURL(), reference);

  fs::create_directories(cacheFile("s1", "").parent_path());
  // 999 and 1000 bytes are the two sides of the limit. Until it is reached the remote address
  // stays in use.
  test::writeFile(cacheFile("s1", "flower.png"), std::string(999, 'x'));
  EXPECT_FALSE(image.hasLocalCache());
  EXPECT_EQ(image.getImageURL(), reference);
  test::writeFile(cacheFile("s1", "flower.png"), std::string(1000, 'x'));
  // Only the size is checked here, not the content: a thousand letters pass as a cache copy and
  // are given out as a file URL, yet yield no image below.
  EXPECT_TRUE(image.hasLocalCache());
  EXPECT_EQ(image.getImageURL(), "file://" + cacheFile("s1", "flower.png").string());
  EXPECT_EQ(image.getImage(), nullptr);  // not a picture

  // Only successes are kept: the picture is found once a real one is in the cache.
  copyPicture(cacheFile("s1", "flower.png"));
  EXPECT_NE(image.getImage(), nullptr);

  // A catalogue entry never loads a remote picture and always gives the remote URL.
  ScenePageIndex entry;
  entry.sceneID = "s1";
  entry.imageName = reference;
  // The real picture for this scene and name is in the cache by now, so the null comes from the
  // entry itself and not from a missing file.
  EXPECT_EQ(entry.getImage(), nullptr);
  EXPECT_EQ(entry.getImageURL(), reference);
}

TEST_F(ScenePageContentTest, UnsafeSceneIdsAndFileNamesHaveNoCacheFile) {
  // A scene id has to be one plain folder name and the address has to end in a usable file name.
  // The string with a zero byte needs its explicit length, or it would stop at "a".
  const std::pair<std::string, std::string> cases[] = {
      {"", "http://h/a.png"},       {".", "http://h/a.png"},   {"..", "http://h/a.png"},
      {"a/b", "http://h/a.png"},    {"a\\b", "http://h/a.png"}, {std::string("a\0b", 3), "http://h/a.png"},
      {"s", "http://h/dir/"},       {"s", "http://h/.."},      {"s", "http://h/."},
  };
  for (const auto& [sceneID, reference] : cases) {
    const auto image = picture(sceneID, reference);
    EXPECT_EQ(image.getLocalCachePath(), std::nullopt) << sceneID << " " << reference;
    EXPECT_FALSE(image.hasLocalCache());
    // Having no cache file does not make the reference invalid: the remote address is still handed
    // out unchanged.
    EXPECT_EQ(image.getImageURL(), reference);
    EXPECT_EQ(image.getImage(), nullptr);
  }
  // Nothing above the cache folder is read either: a picture placed where ".." would lead.
  copyPicture(folder_.folders().caches / "a.png");
  copyPicture(folder_.folders().caches / "sceneImages" / "a.png");
  // "sceneImages/../a.png" leads to the first copy above, so a null here means that the id was
  // refused and not that the file was absent.
  EXPECT_EQ(picture("..", "http://h/a.png").getImage(), nullptr);
}

TEST_F(ScenePageContentTest, FilePicturesAreHonouredOnlyInsideTheAppsFolders) {
  const fs::path inside = folder_.folders().documents / "pic.png";
  copyPicture(inside);
  // A bare path and a file URL both load, and each is returned in the form it was given.
  EXPECT_NE(picture("s", inside.string()).getImage(), nullptr);
  EXPECT_EQ(picture("s", inside.string()).getImageURL(), inside.string());
  EXPECT_NE(picture("s", "file://" + inside.string()).getImage(), nullptr);
  EXPECT_EQ(picture("s", "file://" + inside.string()).getImageURL(), "file://" + inside.string());

  // A folder beside the app's root stands for any place outside ours.
  const fs::path beside = folder_.root().parent_path() / (folder_.root().filename().string() + "-outside");
  const fs::path outside = beside / "pic.png";
  copyPicture(outside);
  // The folder's name begins with the root's own name, so comparing the two paths as plain text
  // prefixes would wrongly count this file as inside.
  EXPECT_EQ(picture("s", outside.string()).getImage(), nullptr);
  EXPECT_EQ(picture("s", "file://" + outside.string()).getImage(), nullptr);
  // Starts with the documents folder and climbs out again, so it must be resolved before it is
  // compared.
  const std::string escape = (folder_.folders().documents / ".." / ".." / beside.filename() / "pic.png").string();
  EXPECT_EQ(picture("s", escape).getImage(), nullptr);
  // This folder lies beside the test root, so it is removed by hand. A failed EXPECT above does
  // not end the test, and this line is still reached.
  fs::remove_all(beside);
}

TEST_F(ScenePageContentTest, ResourceReferencesNameTheirFileByFirstAndLastDot) {
  const fs::path images = folder_.folders().resources / "images";
  // The name runs to the first dot and the extension starts after the last one: "a.b.png" becomes
  // "a" and "png", and the "b" is dropped.
  EXPECT_EQ(picture("s", "a.b.png").getImageURL(), "file://" + (images / "a.png").string());
  EXPECT_EQ(picture("s", "separa_line.png").getImageURL(), "file://" + (images / "separa_line.png").string());
  const auto noDot = picture("s", "separa_line");
  EXPECT_EQ(noDot.getImageURL(), std::nullopt);
  // Without a dot there is no URL, yet the picture is still found by its bare name.
  EXPECT_NE(noDot.getImage(), nullptr);
  EXPECT_EQ(picture("s", "../secret.png").getImage(), nullptr);

  // The reference has to end in ".gif", dot included and in lower case; what comes before it does
  // not matter, and a remote address counts too.
  const std::pair<const char*, bool> gifs[] = {{"a.gif", true}, {"http://h/x.b.gif", true}, {"a.GIF", false},
                                               {"gif", false},  {"a.gifs", false}};
  for (const auto& [reference, animated] : gifs) EXPECT_EQ(picture("s", reference).isGifAnimate(), animated) << reference;
}

}  // namespace
}  // namespace tavemo
