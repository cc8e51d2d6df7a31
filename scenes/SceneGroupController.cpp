/*
 * Runs a horizontal pager whose pages are child screens standing side by side, each 320 points
 * wide. Loading the view turns the page keys into screens once, so the keys, data source and flags
 * have to be set before that. From then on the scroll callbacks derive the current page from the
 * offset and keep the dots, header pictures, start button and bars in step with it. Scrolls begun
 * by the dots or the start button raise pageControlBeingUsed_, which stops that tracking until the
 * animation lands or the user takes over.
 */
#include "scenes/SceneGroupController.h"

#include <cmath>

#include "platform/render/Image.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "scenes/PageViewController.h"
#include "scenes/SceneListViewController.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

SceneGroupController::SceneGroupController() : SceneViewController("SceneGroupController") {}

void SceneGroupController::loadView() {
  auto root = std::make_shared<View>(Rect{0, 0, kPageWidth, kPageHeight});
  root->setBackgroundColor(Color::white());
  scrollView_ = std::make_shared<ScrollView>(Rect{0, 0, kPageWidth, kPageHeight});
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  root->addSubview(scrollView_);
  pageControl_ = std::make_shared<CustomizedPageControl>(Rect{0, 450, kPageWidth, 20});
  root->addSubview(pageControl_);
  auto start = Image::named("scene_start.png");
  // The button is made here even if it is never added to the view, because scrollViewDidScroll
  // reads its alpha whatever the number of pages.
  sceneStart_ = std::make_shared<Button>(ButtonType::Custom, Rect{100, 380, 120, 40});
  sceneStart_->setImage(start);
  if (!start) sceneStart_->setTitle("开始阅读");
  sceneStart_->addTarget(ControlEventTouchUpInside, action(&SceneGroupController::go));
  setView(root);
}

void SceneGroupController::viewDidLoad() {
  setWantsFullScreenLayout(true);
  scrollView_->setDelegate(weakSelf<SceneGroupController>());
  pageControl_->setDelegate(weakSelf<SceneGroupController>());
  for (const auto& key : pages_) addPage(key);
  // No scroll has happened yet, so the first header has to be asked for here; later ones are
  // loaded from scrollViewDidScroll.
  if (!pageViews_.empty()) loadHeaderOfPage(0);
  // The start button stands over the first page only when there is a page to go to.
  if (pageCount_ > 1) view()->addSubview(sceneStart_);
  pageControl_->setHidden(!needPageController_);
  scrollView_->setPagingEnabled(needPaging_);
  scrollView_->setDecelerationRate(0.1);
  showNaviBar();
}

// Appends one screen for the key. Without a data source or a page it uses a default ScenePage, so
// the position of a screen in pageViews_ still matches that of its key in pages_.
void SceneGroupController::addPage(const std::string& pageKey) {
  auto page = datasource_ ? datasource_->pageForPageNumber(pageKey) : nullptr;
  if (!page) page = std::make_shared<ScenePage>();
  std::shared_ptr<ViewController> screen;
  if (page->isContentPage()) {
    auto content = PageViewController::initWithPage(page, needPageBounces_);
    content->setGroup(weakSelf<SceneGroupController>());
    screen = content;
  } else {
    screen = SceneListViewController::initWithPage(page);
  }
  addChildViewController(screen);
  // The frame uses the count before it is raised and the content size uses it after: the third
  // page lands at x = 640 and the content becomes 960 wide.
  screen->view()->setFrame({kPageWidth * pageCount_, 0, kPageWidth, kPageHeight});
  ++pageCount_;
  pageViews_.push_back(screen);
  scrollView_->addSubview(screen->view());
  pageControl_->setNumberOfPages(pageCount_);
  scrollView_->setContentSize({kPageWidth * pageCount_, kPageHeight});
}

// Gives the page that covers most of the width, switching at the halfway point. With a width of
// 320, offset 150 gives floor(-10 / 320) + 1 = 0 and offset 170 gives floor(10 / 320) + 1 = 1.
// Pulling far enough past the left edge gives a negative index, which loadHeaderOfPage ignores.
int SceneGroupController::currentPageOf(const ScrollView& scrollView) const {
  double w = scrollView.frame().width;
  return static_cast<int>(std::floor((scrollView.contentOffset().x - w / 2) / w)) + 1;
}

// Out-of-range indexes are ignored, so callers can ask for the page after the last one. Catalogue
// or list screens that are not a PageViewController have no header to load and are passed over.
void SceneGroupController::loadHeaderOfPage(int index) {
  if (index < 0 || index >= static_cast<int>(pageViews_.size())) return;
  if (auto content = std::dynamic_pointer_cast<PageViewController>(pageViews_[index])) content->loadPageHeaderImages();
}

void SceneGroupController::scrollViewDidScroll(ScrollView& scrollView) {
  if (pageControlBeingUsed_) return;
  int page = currentPageOf(scrollView);
  pageControl_->setCurrentPage(page);
  loadHeaderOfPage(page);
  // The next page's header is requested early, before the reader gets there.
  loadHeaderOfPage(page + 1);
  // The alpha tests keep the many scroll events of one movement from starting a fade towards a
  // state the button already has.
  bool atStart = scrollView.contentOffset().x == 0;
  if (!atStart && sceneStart_->alpha() > 0) {
    View::animate(0.3, [this] { sceneStart_->setAlpha(0); });
  } else if (atStart && sceneStart_->alpha() == 0) {
    View::animate(0.3, [this] { sceneStart_->setAlpha(1); });
  }
}

void SceneGroupController::scrollToPage(int index) {
  // The flag goes up before the offset changes; otherwise the scroll events on the way would move
  // the dots back through the pages being crossed.
  pageControlBeingUsed_ = true;
  scrollView_->setContentOffset({scrollView_->frame().width * index, 0}, true);
}

void SceneGroupController::changPage() { scrollToPage(pageControl_->currentPage()); }

void SceneGroupController::go() { scrollToPage(1); }

void SceneGroupController::pageControlPageDidChange(CustomizedPageControl&) { changPage(); }

// A finger on the pager ends any hold left by a scroll from the dots or the start button, so the
// offset leads again.
void SceneGroupController::scrollViewWillBeginDragging(ScrollView&) {
  pageControlBeingUsed_ = false;
  updateBarsForCurrentPage();
}

void SceneGroupController::scrollViewDidEndDecelerating(ScrollView&) {
  pageControlBeingUsed_ = false;
  updateBarsForCurrentPage();
}

void SceneGroupController::scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {
  // The scroll the dots or the start button began has landed: follow the offset again.
  pageControlBeingUsed_ = false;
  // Catches up on the dots and headers that were skipped during the animation. It works only after
  // the flag is cleared, and it precedes the bar update, which reads the page from the dots.
  scrollViewDidScroll(scrollView);
  updateBarsForCurrentPage();
}

void SceneGroupController::updateBarsForCurrentPage() {
  int index = pageControl_->currentPage();
  if (index < 0 || index >= static_cast<int>(pageViews_.size())) return;
  auto content = std::dynamic_pointer_cast<PageViewController>(pageViews_[index]);
  // Only a content page can ask for hidden bars; a list screen always gets them shown.
  if (content && content->isNavigationBarHidden()) {
    hiddenNaviBar();
  } else {
    showNaviBar();
  }
}

// isflage_ is true while the bars are hidden, and toggleNavigationBar relies on it. The status bar
// changes even when there is no navigation controller.
void SceneGroupController::hiddenNaviBar() {
  isflage_ = true;
  if (auto nav = navigationController()) {
    auto bar = nav->navigationBar();
    View::animate(kBarFadeDuration, [bar] { bar->setAlpha(0); });
  }
  Application::shared().setStatusBarHidden(true, StatusBarAnimation::Fade);
}

void SceneGroupController::showNaviBar() {
  isflage_ = false;
  if (auto nav = navigationController()) {
    auto bar = nav->navigationBar();
    View::animate(kBarFadeDuration, [bar] { bar->setAlpha(1); });
  }
  Application::shared().setStatusBarHidden(false, StatusBarAnimation::Fade);
}

void SceneGroupController::toggleNavigationBar() { isflage_ ? showNaviBar() : hiddenNaviBar(); }

void SceneGroupController::touchesEnded(const Touch&) { toggleNavigationBar(); }

void SceneGroupController::quitSence() {
  // The delegate is held weakly, so nothing happens once it is gone.
  if (auto target = delegate()) target->SceneGroupControllerExit();
}

// The new screen shares this one's data source, flags and delegate, so quitting from a nested
// group reaches the same delegate. Everything is set before the push, since loading the view reads
// it. Without a navigation controller the new group is simply dropped.
void SceneGroupController::openGroup(const std::string& groupKey, const std::string& title) {
  auto group = std::make_shared<SceneGroupController>();
  group->setTitle(title);
  group->setDatasource(datasource_);
  group->setPages(datasource_ ? datasource_->groupForGroupNumber(groupKey) : std::vector<std::string>{});
  group->setSceneID(sceneID_);
  group->setNeedPageController(needPageController_);
  group->setNeedPageBounces(needPageBounces_);
  group->setNeedPaging(needPaging_);
  group->setDelegate(delegate_);
  if (auto nav = navigationController()) nav->pushViewController(group, true);
}

}  // namespace tavemo
