#pragma once
// A content page of a scene: its header block, one row per content (titles, paragraphs,
// pictures and GIFs, catalogue entries that open another group) and the "喜欢" vote.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/Json.h"
#include "more/UIHTTPImageView.h"
#include "more/UITableViewWithTapEvent.h"
#include "platform/http/Call.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/TableView.h"
#include "scenes/ScenePage.h"

namespace tavemo {

class SceneGroupController;

class PageViewController : public platform::ui::ViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public UIHTTPImageViewDelegate {
 public:
  static constexpr const char* kVoteMethod = "tavemo.scene.favorite";
  static constexpr const char* kVoteKeyFormat = "RegistrViewController.iLike";

  static std::shared_ptr<PageViewController> initWithPage(std::shared_ptr<ScenePage> page, bool needPageBounces);
  ~PageViewController() override;

  // Not retained: the group screen that shows this page.
  void setGroup(std::weak_ptr<SceneGroupController> group) { group_ = std::move(group); }

  void loadView() override;
  void viewDidLoad() override;

  // Builds the header once; nothing while the header picture view already holds a picture.
  void loadPageHeaderImages();
  // The vote button: asks for the count with a vote and remembers the vote.
  void doVote();
  void getNewILikeCount(bool vote);
  void setILikeCount(long long count);
  // A transparent picture of that size, the placeholder of pictures still coming.
  static std::shared_ptr<platform::render::Image> getImageWithSize(platform::geometry::Size size);
  // The preference key of this page's vote for the signed-in user.
  std::string votedKey() const;
  // "1,234".
  static std::string groupedCount(long long count);

  void imageLoadedBy(UIHTTPImageView& imageView) override;

  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
  void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
  // A tap on the rows ends: the bars come back.
  void touchesEnded(const platform::ui::Touch& touch) override;

  const std::shared_ptr<ScenePage>& page() const { return page_; }
  bool isNavigationBarHidden() const { return isNavigationBarHidden_; }
  bool needPageBounces() const { return needPageBounces_; }
  const std::shared_ptr<UITableViewWithTapEvent>& pageContentsTableView() { view(); return table_; }
  const std::shared_ptr<platform::ui::View>& pageHeaderPanelView() const { return headerPanel_; }
  const std::shared_ptr<UIHTTPImageView>& pageHeaderImageView() const { return headerImage_; }
  const std::shared_ptr<platform::ui::View>& votePanel() const { return votePanel_; }
  const std::shared_ptr<platform::ui::Button>& voteButton() const { return voteButton_; }
  const std::shared_ptr<platform::ui::ImageView>& voteBG() const { return voteBG_; }
  const std::map<int, std::shared_ptr<platform::ui::TableViewCell>>& contentImages() const { return contentImages_; }
  int lastCellType() const { return lastCellType_; }

 private:
  PageViewController(std::shared_ptr<ScenePage> page, bool needPageBounces);
  std::shared_ptr<platform::ui::TableViewCell> pictureCell(int row);
  std::shared_ptr<platform::ui::TableViewCell> indexCell(int row);
  std::shared_ptr<platform::ui::TableViewCell> textCell(int row);
  // `usecret` is what the request was signed with as account `uid` ("" when not signed).
  void voteAnswered(const platform::http::Response& response, const std::string& uid, const std::string& usecret);
  void voteFailed();
  double panelWidthFor(const std::string& text) const;

  std::shared_ptr<ScenePage> page_;
  bool needPageBounces_;
  bool isNavigationBarHidden_;
  std::weak_ptr<SceneGroupController> group_;
  std::shared_ptr<UITableViewWithTapEvent> table_;
  std::shared_ptr<platform::ui::View> headerPanel_;
  std::shared_ptr<UIHTTPImageView> headerImage_;
  std::shared_ptr<UIHTTPImageView> mask_;
  std::shared_ptr<platform::ui::View> votePanel_;
  std::shared_ptr<platform::ui::Button> voteButton_;
  std::shared_ptr<platform::ui::ImageView> voteBG_;
  std::map<int, std::shared_ptr<platform::ui::TableViewCell>> contentImages_;
  int lastCellType_ = 0;
  bool headerLoaded_ = false;
  platform::http::ScopedCall voteRequest_;
};

}  // namespace tavemo
