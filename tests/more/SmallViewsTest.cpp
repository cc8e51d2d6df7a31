// The network picture view against a real local server, the toast and the tap-reporting table.
#include <gtest/gtest.h>

#include "more/ToastNoticeView.h"
#include "more/UIHTTPImageView.h"
#include "more/UITableViewWithTapEvent.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Touch.h"
#include "tests/platform/http/HttpTestFixture.h"

namespace tavemo {
namespace {

using platform::RunLoop;
using platform::geometry::Size;
using platform::render::Image;

// Counts successful loads. The tests below expect it to stay put when a fetch fails, so it tells a
// delivered picture from a finished but fruitless request.
struct LoadCounter : UIHTTPImageViewDelegate {
  int loads = 0;
  void imageLoadedBy(UIHTTPImageView&) override { ++loads; }
};

class UIHTTPImageViewTest : public test::HttpTest {
 protected:
  // The view gets its client and delegate before a test starts a fetch. The two real pictures
  // differ in size, so a test can tell from size() alone which one arrived.
  UIHTTPImageViewTest() {
    server.serve("/page/line.png", picture("separa_line.png"), "image/png");  // 320 × 20
    server.serve("/page/back.png", picture("back.png"), "image/png");         // 55 × 44
    // Announced as image/png, but the body is 2000 letters 'j', so the content type gives no hint
    // that it is not a picture.
    server.serve("/page/junk.png", std::string(2000, 'j'), "image/png");
    view->setHttpClient(&client);
    view->setDelegate(&counter);
  }
  // Reads the same bytes the server hands out, which lets a test compare a downloaded file with
  // its source.
  std::string picture(const std::string& name) {
    return test::readFile(app.folders().resources / "images" / name);
  }
  // Runs one request to its end, whether it succeeds or fails. The placeholder must be showing as
  // soon as setImageWithURL returns, even when an earlier picture was on display. A failed ASSERT
  // here leaves only this helper, and the calling test carries on.
  void fetch(const std::string& path, std::optional<std::filesystem::path> file = std::nullopt) {
    view->setImageWithURL(server.url(path), file, placeholder);
    ASSERT_EQ(view->image(), placeholder);
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
  }

  // Compared as a pointer, so the checks ask for this very object and not for a picture that looks
  // the same.
  std::shared_ptr<Image> placeholder = Image::named("close.png");
  std::shared_ptr<UIHTTPImageView> view = std::make_shared<UIHTTPImageView>(platform::geometry::Rect{0, 0, 50, 50});
  LoadCounter counter;
};

TEST_F(UIHTTPImageViewTest, APictureReplacesThePlaceholderAndTellsTheDelegate) {
  fetch("/page/line.png");
  ASSERT_NE(view->image(), placeholder);
  EXPECT_EQ(view->image()->size(), (Size{320, 20}));
  EXPECT_EQ(counter.loads, 1);

  // Stored for good: fetched again without asking the server.
  fetch("/page/line.png");
  // Two fetches but one hit: the second picture came from the store. The delegate is told all the
  // same, which is why its count goes to 2.
  EXPECT_EQ(server.hits("/page/line.png"), 1);
  EXPECT_EQ(counter.loads, 2);
}

TEST_F(UIHTTPImageViewTest, ANotFoundOrANonPictureKeepsThePlaceholder) {
  // Three ways to fail: a path the fixture did not register, a server error, and a good answer
  // whose body does not decode. One view runs through them in turn, so it must also be usable
  // again after a failure.
  for (const char* path : {"/page/missing.png", "/status/500", "/page/junk.png"}) {
    fetch(path);
    EXPECT_EQ(view->image(), placeholder) << path;
  }
  EXPECT_EQ(counter.loads, 0);
}

TEST_F(UIHTTPImageViewTest, ASecondFetchCancelsTheFirst) {
  // Started without waiting, so the next fetch begins while this one is still open.
  view->setImageWithURL(server.url("/page/line.png"), placeholder);
  fetch("/page/back.png");
  // Gives a late answer to the first request its chance to show up. Had it got through, the size
  // would be 320 × 20 or the count 2.
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(view->image()->size(), (Size{55, 44}));
  EXPECT_EQ(counter.loads, 1);
}

TEST_F(UIHTTPImageViewTest, IntoALocalFile) {
  const auto file = app.folders().caches / "sceneImages" / "s1" / "back.png";
  // The folder is made here, before the download, so the test does not ask the view to create it.
  std::filesystem::create_directories(file.parent_path());
  fetch("/page/back.png", file);
  EXPECT_EQ(view->localFilename(), file);
  // The file must hold the served bytes exactly, so a picture decoded and encoded again would not
  // pass.
  EXPECT_EQ(test::readFile(file), picture("back.png"));
  EXPECT_EQ(view->image()->size(), (Size{55, 44}));
  EXPECT_EQ(counter.loads, 1);

  // A failed download must leave no file behind. The view also drops the 55 × 44 picture from the
  // previous fetch and stays on the placeholder.
  fetch("/page/missing.png", app.folders().caches / "sceneImages" / "s1" / "missing.png");
  EXPECT_FALSE(std::filesystem::exists(app.folders().caches / "sceneImages" / "s1" / "missing.png"));
  EXPECT_EQ(view->image(), placeholder);
}

TEST_F(UIHTTPImageViewTest, AViewThatGoesAwayGetsNoCallback) {
  view->setImageWithURL(server.url("/page/line.png"), placeholder);
  // Lets go of the test's reference while the request is open. The counter outlives the view, so a
  // stray callback would still be counted.
  view.reset();
  // A second view fetching after it: once that one is answered, the first had its chance.
  LoadCounter other;
  auto second = std::make_shared<UIHTTPImageView>(platform::geometry::Rect{0, 0, 50, 50});
  second->setHttpClient(&client);
  second->setDelegate(&other);
  second->setImageWithURL(server.url("/page/back.png"), placeholder);
  ASSERT_TRUE(waitFor([&] { return other.loads == 1; }));
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(counter.loads, 0);
}

// The banner keeps an empty frame while its label is already placed and measured, so the label's
// size cannot be derived from the banner's.
TEST(ToastNoticeView, ALabelInsideADarkRoundedBannerOfZeroSize) {
  test::TestEnvironment folder;
  auto toast = ToastNoticeView::initWithText("已加入购物单");
  EXPECT_EQ(toast->frame(), (platform::geometry::Rect{0, 0, 0, 0}));
  EXPECT_EQ(toast->backgroundColor(), platform::geometry::Color::rgb(0, 0, 0, 0.6));
  EXPECT_EQ(toast->cornerRadius(), 5);
  const auto& label = toast->textLabel();
  ASSERT_EQ(toast->subviews().size(), 1u);
  EXPECT_EQ(toast->subviews()[0], label);
  EXPECT_EQ(label->text(), "已加入购物单");
  EXPECT_EQ(label->font(), platform::render::Font::systemFontOfSize(14));
  EXPECT_EQ(label->textColor(), platform::geometry::Color::white());
  EXPECT_EQ(label->frame().x, 10);
  EXPECT_EQ(label->frame().y, 5);
  // Six characters at 14 points come to roughly 84 when full width. Asking only for more than 70
  // leaves room for differences between fonts.
  EXPECT_GT(label->frame().width, 14 * 5);
  EXPECT_GT(label->frame().height, 0);
}

}  // namespace
}  // namespace tavemo

namespace tavemo {
namespace {

// Notes the tap count of each touch that reaches the controller, in order of arrival.
struct OwningScreen : platform::ui::ViewController {
  void touchesEnded(const platform::ui::Touch& touch) override { taps.push_back(touch.tapCount); }
  std::vector<int> taps;
};

TEST(UITableViewWithTapEvent, TapsReachTheOwningScreenFirst) {
  test::TestEnvironment folder;
  auto screen = std::make_shared<OwningScreen>();
  auto table = std::make_shared<UITableViewWithTapEvent>(platform::geometry::Rect{0, 0, 320, 400});
  // This is the table's only link to the screen: the test sets no delegate or target, so the touch
  // has to find the controller through the view tree.
  screen->view()->addSubview(table);
  platform::ui::Touch touch;
  touch.phase = platform::ui::TouchPhase::Ended;
  touch.view = table;
  // The zero sits between two real taps, so the expected {1, 2} shows that a drag is skipped and
  // that a later tap still gets through.
  for (int count : {1, 0, 2}) {
    touch.tapCount = count;
    table->touchesEnded(touch);
  }
  EXPECT_EQ(screen->taps, (std::vector<int>{1, 2}));  // a drag (no tap) is not passed on
}

}  // namespace
}  // namespace tavemo
