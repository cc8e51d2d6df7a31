/*
 * Checks how the server turns a request path into a picture file, and which status it gives when
 * it does not. The first two tests call StaticFiles directly, one on a small content tree built
 * for it and one on bare bytes; the last goes through a running server over HTTP. In the path
 * cases 403 answers forbidden path parts and links that lead out, 404 a name with nothing to
 * serve, and 400 an escape that cannot be decoded.
 */
#include <fstream>

#include "platform/render/Image.h"
#include "server/http/StaticFiles.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

TEST(StaticFiles, ServesOnlyInsideTheContentFolder) {
  TestEnvironment env;
  fs::path content = env.root() / "content";
  writeFile(content / "mobile/60/1_60.jpg", "picture");
  writeFile(content / "mobile/320/sub/2_320.jpg", "picture");
  writeFile(content / "m/kx/solarterm/7@2x.jpg", "term");
  // The file exists, so the 404 for "/diseases.sql" comes from the path and not from a missing
  // file. The "../.." forms also lead here, inside the content folder, and are still refused with
  // 403.
  writeFile(content / "diseases.sql", "not a picture");
  writeFile(env.root() / "secret.txt", "outside");
  fs::create_symlink(env.root() / "secret.txt", content / "mobile/60/out.jpg");
  fs::create_symlink(content / "mobile/60/1_60.jpg", content / "mobile/60/in.jpg");
  // Through this link mobile/640/secret.txt is an existing file, so its 403 cannot be put down to
  // a missing one.
  fs::create_directory_symlink(env.root(), content / "mobile/640");

  server::StaticFiles files(content);
  struct Case {
    const char* path;
    int status;
  } cases[] = {
      {"/mobile/60/1_60.jpg", 200},
      {"/mobile/60/in.jpg", 200},             // a link that stays inside
      {"/mobile/320/sub/2_320.jpg", 200},
      {"/mobile/60/%31_60.jpg", 200},         // escapes are decoded once
      {"/m/kx/solarterm/20147@2x.jpg", 200},  // any year's name
      {"/m/kx/solarterm/7@2x.jpg", 200},
      {"/mobile/60/missing.jpg", 404},
      {"/m/kx/solarterm/2014x.jpg", 404},
      {"/diseases.sql", 404},                 // not a picture path
      {"/mobile/60/../../diseases.sql", 403},
      {"/mobile/60/%2e%2e/%2E%2E/diseases.sql", 403},
      {"/mobile/60/..%2f..%2fdiseases.sql", 403},
      {"/mobile/60/%252e%252e/diseases.sql", 404},  // a literal "%2e%2e" name, not a way up
      {"/mobile/60//etc/passwd", 403},
      {"/mobile/60/./1_60.jpg", 403},
      {"/mobile/60/", 403},
      {"/mobile/60/a%00.jpg", 403},
      {"/mobile/60/a\\..\\b", 403},
      {"/mobile/60/out.jpg", 403},            // a link that leads out
      {"/mobile/640/secret.txt", 403},        // a linked folder outside
      {"/mobile/60/%zz", 400},
  };
  for (const auto& c : cases) EXPECT_EQ(files.resolve(c.path).status, c.status) << c.path;
  EXPECT_EQ(files.resolve("/m/kx/solarterm/20147@2x.jpg").file.filename(), "7@2x.jpg");
}

// The first two names contradict their bytes, and the bytes win: PNG data called "a.jpg" is
// image/png. The last two hold no picture signature.
TEST(StaticFiles, ContentTypeComesFromTheBytes) {
  EXPECT_EQ(server::StaticFiles::contentType("a.jpg", "\x89PNG\r\n\x1a\n...."), "image/png");
  EXPECT_EQ(server::StaticFiles::contentType("a.png", "\xff\xd8\xff\xe0"), "image/jpeg");
  EXPECT_EQ(server::StaticFiles::contentType("a.gif", "GIF89a"), "image/gif");
  EXPECT_EQ(server::StaticFiles::contentType("a.json", "{}"), "application/json; charset=utf-8");
  EXPECT_EQ(server::StaticFiles::contentType("a.bin", "??"), "application/octet-stream");
}

using StaticHostTest = ServerFixture;

TEST_F(StaticHostTest, ServesTheBuiltPicturesAndRefusesPathsThatLeave) {
  // Real JPEG under ".jpg" names, of the sizes the food detail and the board show.
  const struct {
    const char* path;
    int width, height;
  } pictures[] = {{"/mobile/60/1_60.jpg", 60, 60},           {"/mobile/120/1_60@2x.jpg", 120, 120},
                  {"/mobile/320/1_320.jpg", 320, 160},       {"/mobile/640/1_320@2x.jpg", 640, 320},
                  {"/m/kx/solarterm/20263.jpg", 320, 320}, {"/m/kx/scenes/sample/cover.jpg", 100, 130}};
  for (const auto& picture : pictures) {
    auto res = client->Get(picture.path);
    ASSERT_TRUE(res) << picture.path;
    EXPECT_EQ(res->status, 200) << picture.path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg") << picture.path;
    EXPECT_GT(res->body.size(), 1000u) << picture.path;  // passes the app's size test
    auto image = platform::render::Image::fromData(res->body);
    ASSERT_TRUE(image) << picture.path;
    EXPECT_EQ(image->size(), (platform::geometry::Size{double(picture.width), double(picture.height)})) << picture.path;
  }
  for (const char* path : {"/mobile/60/../../diseases.sql", "/mobile/60/%2e%2e/diseases.sql",
                           "/m/kx/solarterm/..%2f..%2fdiseases.sql"}) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 403) << path;
    // A refusal must not carry SQL text in its body.
    EXPECT_EQ(res->body.find("INSERT"), std::string::npos);
  }
  // A well-formed name without a file is 404, unlike the refused paths above.
  auto missing = client->Get("/mobile/60/999_60.jpg");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

}  // namespace
}  // namespace tavemo::test
