#pragma once
// The lower part of the main screen: the shelf of scenes, one titled section per shelf row,
// with the daily board as the table's header. The shelf comes from storage at start and
// from the list request at most every 120 seconds; each row keeps its controller for as
// long as none of its scenes changes version.

#include <map>
#include <memory>
#include <string>

#include "board/YijiBoardViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/http/Call.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/views/Label.h"
#include "scenes/SceneShelfSingleRowController.h"
#include "scenes/SceneWholeShelf.h"

namespace tavemo {

class MainSceneViewController : public platform::ui::TableScreen {
 public:
  static constexpr double kSectionHeaderHeight = 30;
  static constexpr double kMissingRowHeight = 100;
  static constexpr double kEmptyRowHeight = 20;
  // Where the board's picture rests, and how far up it may go while the shelf is pulled down.
  static constexpr double kBoardImageTop = -50;
  static constexpr double kBoardImageHighest = -120;
  static constexpr double kBoardImagePullLimit = -140;

  MainSceneViewController();
  ~MainSceneViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Fetches the latest shelf (each time the main screen shows, and on return to the
  // foreground) unless the shelf is younger than 120 seconds.
  virtual void grabLatestSceneList();
  // The daily board at the head of the shelf.
  virtual std::shared_ptr<YijiBoardViewController> yijiBoardController() const { return yijiBoardController_; }

  // A list request is on its way.
  bool isRetrievingSceneList() const { return listCall_ && !listCall_.get()->isFinished() && !listCall_.get()->isCancelled(); }
  void sceneListRetrieveRequestDone(const std::string& body);
  void sceneListRetrieveRequestFail();
  // The place the list request carries: the user's city and province, else the located
  // ones, else the remembered location.
  static std::pair<std::string, std::string> placeForSceneList(const User& user);

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                                                  platform::ui::IndexPath indexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

  const std::shared_ptr<SceneWholeShelf>& sceneShelfData() const { return sceneShelfData_; }
  const std::map<std::string, std::shared_ptr<SceneShelfSingleRowController>>& allSceneShelfRowsViewController() const {
    return allSceneShelfRowsViewController_;
  }
  // The row controller now shown for a shelf row, or null.
  std::shared_ptr<SceneShelfSingleRowController> rowControllerForSection(int section) const;
  // The title label of the main screen's bar, which this screen keeps on today's lunar date.
  std::shared_ptr<platform::ui::Label> calendarTitleLabel;

 private:
  void updateCalendarTitle();

  std::shared_ptr<SceneWholeShelf> sceneShelfData_;
  std::map<std::string, std::shared_ptr<SceneShelfSingleRowController>> allSceneShelfRowsViewController_;
  std::shared_ptr<YijiBoardViewController> yijiBoardController_;
  std::shared_ptr<platform::Observation> peopleObservation_;
  platform::http::ScopedCall listCall_;
  // The calendar text this screen last showed: a different one means the day has changed.
  std::string shownCalendarText_;
};

}  // namespace tavemo
