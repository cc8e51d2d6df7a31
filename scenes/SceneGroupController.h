#pragma once
// One group of a scene: its pages side by side in a horizontal pager, page dots, a start
// button over the first page, and the navigation and status bars hiding and showing as the
// reader moves through the pages.

#include <memory>
#include <string>
#include <vector>

#include "kit/CustomizedPageControl.h"
#include "kit/SceneViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ScrollView.h"
#include "scenes/SceneDataSource.h"
#include "scenes/ScenePage.h"

namespace tavemo {

// What a group screen asks of its open scene.
class SceneGroupDataSource {
 public:
  virtual ~SceneGroupDataSource() = default;
  // The page under that key, stamped with the scene id; an empty goods-list page for an unknown key.
  virtual std::shared_ptr<ScenePage> pageForPageNumber(const std::string& pageKey) = 0;
  // The page keys of a group; none for an unknown key.
  virtual std::vector<std::string> groupForGroupNumber(const std::string& groupKey) = 0;
};

class SceneGroupController : public SceneViewController,
                             public platform::ui::ScrollViewDelegate,
                             public PageControlDelegate {
 public:
  static constexpr double kPageWidth = 320;
  static constexpr double kPageHeight = 480;
  static constexpr double kBarFadeDuration = 0.3;

  SceneGroupController();

  void setPages(std::vector<std::string> pages) { pages_ = std::move(pages); }
  void setSceneID(std::string sceneID) { sceneID_ = std::move(sceneID); }
  void setNeedPageController(bool need) { needPageController_ = need; }
  void setNeedPageBounces(bool need) { needPageBounces_ = need; }
  void setNeedPaging(bool need) { needPaging_ = need; }
  // Shared by the group screens of one open scene.
  void setDatasource(std::shared_ptr<SceneGroupDataSource> datasource) { datasource_ = std::move(datasource); }
  // Not retained.
  void setDelegate(std::weak_ptr<SceneGroupControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::vector<std::string>& pages() const { return pages_; }
  const std::string& sceneID() const { return sceneID_; }
  bool needPageController() const { return needPageController_; }
  bool needPageBounces() const { return needPageBounces_; }
  bool needPaging() const { return needPaging_; }
  const std::shared_ptr<SceneGroupDataSource>& datasource() const { return datasource_; }
  std::shared_ptr<SceneGroupControllerDelegate> delegate() const { return delegate_.lock(); }

  const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<CustomizedPageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<platform::ui::Button>& sceneStart() const { return sceneStart_; }
  const std::vector<std::shared_ptr<platform::ui::ViewController>>& pageViews() const { return pageViews_; }
  int pageCount() const { return pageCount_; }
  bool pageControlBeingUsed() const { return pageControlBeingUsed_; }
  bool isflage() const { return isflage_; }

  void loadView() override;
  void viewDidLoad() override;

  // The dots: scroll to the page they show.
  void changPage();
  // The start button: scroll to the second page.
  void go();
  // Tells the delegate the scene is done.
  void quitSence();
  void hiddenNaviBar();
  void showNaviBar();
  void toggleNavigationBar();
  // The bars as the current page wants them.
  void updateBarsForCurrentPage();
  // A catalogue entry's group, pushed as a new group screen.
  void openGroup(const std::string& groupKey, const std::string& title);

  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& scrollView) override;
  void pageControlPageDidChange(CustomizedPageControl& pageControl) override;
  void touchesEnded(const platform::ui::Touch& touch) override;

 private:
  void addPage(const std::string& pageKey);
  int currentPageOf(const platform::ui::ScrollView& scrollView) const;
  void loadHeaderOfPage(int index);
  void scrollToPage(int index);

  std::vector<std::string> pages_;
  std::string sceneID_;
  bool needPageController_ = false;
  bool needPageBounces_ = false;
  bool needPaging_ = false;
  std::shared_ptr<SceneGroupDataSource> datasource_;
  std::weak_ptr<SceneGroupControllerDelegate> delegate_;

  std::shared_ptr<platform::ui::ScrollView> scrollView_;
  std::shared_ptr<CustomizedPageControl> pageControl_;
  std::shared_ptr<platform::ui::Button> sceneStart_;
  std::vector<std::shared_ptr<platform::ui::ViewController>> pageViews_;
  int pageCount_ = 0;
  bool pageControlBeingUsed_ = false;
  bool isflage_ = false;
};

}  // namespace tavemo
