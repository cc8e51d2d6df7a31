#pragma once
// The questionnaire screen: the 60 questions for one person in a table, one open row per
// answered question plus the current one. On submission the answers are analysed and the
// result goes to the delegate, who stores and shows it; this screen stores nothing.

#include <memory>
#include <string>

#include "constitution/TizhiAnalyze.h"
#include "constitution/TizhiQuestionnaire.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/ProgressHUD.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

class TizhiTest;

// Both optional: the defaults do nothing.
class TizhiTestDelegate {
 public:
  virtual ~TizhiTestDelegate() = default;
  // The analyzer's result with "detail" added. The delegate stores the exam and shows it.
  virtual void TTFinishTest(const TizhiAnalyzeResult& result, TizhiTest& view) {}
  // The user gave up; the delegate must dismiss the questionnaire.
  virtual void TTDidQuitTest(TizhiTest& view) {}
};

class TizhiTest : public platform::ui::TableScreen, public platform::ui::ActionSheetDelegate {
 public:
  static constexpr const char* kStartEvent = "START_TIZHI_EXAM";
  // How long the overlay shows before the answers are analysed.
  static constexpr double kSubmitDelay = 2.0;

  TizhiTest();
  ~TizhiTest() override;

  // Puts the gender question into the list; the presenter calls it right after making the screen.
  void setGender(int gender);
  int gender() const { return questionnaire_.gender(); }
  // Not retained.
  void setDelegate(std::weak_ptr<TizhiTestDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TizhiTestDelegate> delegate() const { return delegate_.lock(); }
  // Carried for the delegate: whether its own screen closes when the test is abandoned.
  bool autoPopParentViewController() const { return autoPopParentViewController_; }
  void setAutoPopParentViewController(bool autoPop) { autoPopParentViewController_ = autoPop; }

  const TizhiQuestionnaire& questionnaire() const { return questionnaire_; }
  const std::shared_ptr<platform::ui::Label>& messageLabel() const { return messageLabel_; }
  const std::shared_ptr<platform::ui::Label>& progressLabel() const { return progressLabel_; }
  // Showing between submit and submitTest.
  bool isProgressOverlayVisible() const { return progressOverlay_ != nullptr; }

  // A segment control of a question row changed value.
  void selectItem(platform::ui::SegmentedControl& control);
  void exitTest();
  void submit();
  void submitTest();

  void viewDidLoad() override;

  // Table.
  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override { return 3; }
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView& tableView,
                                                             int section) override;
  std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                                                  platform::ui::IndexPath indexPath) override;

  // Abandon sheet.
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& actionSheet, int buttonIndex) override;

 private:
  std::shared_ptr<platform::ui::TableViewCell> questionCell(int row);
  void buildHeaderView();
  void hideProgressOverlay();

  TizhiQuestionnaire questionnaire_;
  std::weak_ptr<TizhiTestDelegate> delegate_;
  bool autoPopParentViewController_ = false;
  std::shared_ptr<platform::ui::View> headerView_;
  std::shared_ptr<platform::ui::Label> messageLabel_;
  std::shared_ptr<platform::ui::Label> progressLabel_;
  std::shared_ptr<platform::ui::Button> exitButton_;
  std::shared_ptr<platform::ui::ProgressHUD> progressOverlay_;
};

}  // namespace tavemo
