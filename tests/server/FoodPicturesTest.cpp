// Food and recipe pictures as the static host serves them: real JPEG at the size each folder
// promises, one for every food and recipe, and nothing for names that leave the folder.

#include <cairo.h>

#include <fstream>
#include <sstream>

#include "platform/render/ImageDecoder.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using platform::render::ImageDecoder;

class FoodPicturesTest : public ServerFixture {};

TEST_F(FoodPicturesTest, ServedPicturesDecodeAtTheirFoldersSizes) {
  struct Case {
    const char* path;
    int width, height;
  };
  const Case cases[] = {
      {"/mobile/60/1_60.jpg", 60, 60},           {"/mobile/120/1_60@2x.jpg", 120, 120},
      {"/mobile/320/150_320.jpg", 320, 160},     {"/mobile/640/150_320@2x.jpg", 640, 320},
      {"/mobile/60/recipe_1.jpg", 75, 60},       {"/mobile/120/recipe_1.jpg", 150, 120},
      {"/mobile/320/recipe_20.jpg", 290, 200},   {"/mobile/640/recipe_20.jpg", 580, 400},
  };
  for (const auto& c : cases) {
    auto res = client->Get(c.path);
    ASSERT_TRUE(res) << c.path;
    ASSERT_EQ(res->status, 200) << c.path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg") << c.path;
    // The app takes a file of 1000 bytes or less for a broken download.
    EXPECT_GT(res->body.size(), 1000u) << c.path;
    // The header is just what the server claims; this looks at the bytes themselves.
    EXPECT_EQ(ImageDecoder::formatOf(res->body), platform::render::ImageFormat::JPEG) << c.path;
    // The surface belongs to the test from here. The checks on it are EXPECTs, so a wrong size
    // still reaches the destroy call below.
    cairo_surface_t* surface = ImageDecoder::decode(res->body);
    ASSERT_TRUE(surface) << c.path;
    EXPECT_EQ(cairo_image_surface_get_width(surface), c.width) << c.path;
    EXPECT_EQ(cairo_image_surface_get_height(surface), c.height) << c.path;
    cairo_surface_destroy(surface);
  }
}

TEST_F(FoodPicturesTest, EveryFoodAndRecipeHasItsFourPictures) {
  // This test reads the content folder on disk and sends no requests.
  const fs::path content = server::LocalServer::defaultContentDir();
  std::ifstream foodsIn(content / "foods/foods.json");
  std::stringstream foods, recipes;
  foods << foodsIn.rdbuf();
  recipes << std::ifstream(content / "foods/recipes.json").rdbuf();
  auto foodList = parseJson(foods.str()), recipeList = parseJson(recipes.str());
  // Both lists are dereferenced below, so a text that does not parse has to stop the test here.
  ASSERT_TRUE(foodList && recipeList);
  std::vector<fs::path> files;
  for (const auto& food : *foodList) {
    std::string id = food.at("foodid").get<std::string>();
    for (const std::string& name : {"mobile/60/" + id + "_60.jpg", "mobile/120/" + id + "_60@2x.jpg",
                                    "mobile/320/" + id + "_320.jpg", "mobile/640/" + id + "_320@2x.jpg"})
      files.push_back(content / name);
  }
  for (const auto& recipe : *recipeList)
    for (const char* folder : {"mobile/60/", "mobile/120/", "mobile/320/", "mobile/640/"})
      files.push_back(content / folder / ("recipe_" + recipe.at("id").get<std::string>() + ".jpg"));
  // Four paths per entry and at least 330 entries make 1320. Without this floor, empty lists would
  // pass, as the loop below would have nothing to check.
  EXPECT_GE(files.size(), 4u * 330);
  for (const auto& file : files) {
    std::error_code ec;
    EXPECT_GT(fs::file_size(file, ec), 1000u) << file;
  }
}

TEST_F(FoodPicturesTest, NamesThatLeaveTheFolderAreRefused) {
  // %2e decodes to a dot, %2f to a slash and %00 to a zero byte, so the parent folder is tried
  // both plainly and escaped. The last path starts with the name of a real picture.
  for (const char* path : {"/mobile/60/../x", "/mobile/60/%2e%2e/diseases.sql", "/mobile/60/", "/mobile/60/a/b",
                           "/mobile/320/..%2f..%2fdiseases.sql", "/mobile/640/%00.jpg", "/mobile/120/1_60@2x.jpg/.."}) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    // The exact refusal is left open: another status will do, as long as no JPEG comes with it.
    EXPECT_NE(res->status, 200) << path;
    EXPECT_NE(ImageDecoder::formatOf(res->body), platform::render::ImageFormat::JPEG) << path;
  }
}

}  // namespace
}  // namespace tavemo::test
