/*
 * Declares the table screen for one person, either the user or one of the user's members, and the
 * delegate methods through which a constitution test and alerts report back to it. The family list
 * creates the screen, sets isRelation, uid and rid, and then pushes it. Alerts are told apart by
 * tag, so an alert raised by another screen can still drive this page, as the family list does
 * with kStartTestTag.
 */
#pragma once
// One person's page: their constitution type, and the actions (diseases, profile, retest).
// A finished test started here becomes a stored exam of the person.

#include <memory>
#include <string>
#include <vector>

#include "account/User.h"
#include "constitution/Tizhi.h"
#include "constitution/TizhiTest.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/TableScreen.h"

namespace tavemo {

class RelationsDetailViewController : public platform::ui::TableScreen,
                                      public TizhiTestDelegate,
                                      public platform::ui::AlertViewDelegate {
 public:
  // Any button pops the page.
  static constexpr int kPopTag = 15;
  // "返回" pops the page, "开始测试" starts the user's test.
  static constexpr int kStartTestTag = 16;
  static constexpr const char* kMissingScoresError = "-1003";

  RelationsDetailViewController();
  ~RelationsDetailViewController() override;

  // 100 for the type, 0 for the others: shown for a person whose type came without scores.
  static std::string syntheticScoreString(const std::string& tizhi);

  // False means the page is the user's own, true that it belongs to a member; the family list sets
  // it together with rid, and the two must agree.
  bool isRelation() const { return isRelation_; }
  void setIsRelation(bool isRelation) { isRelation_ = isRelation; }
  int uid() const { return uid_; }
  void setUid(int uid) { uid_ = uid; }
  // A member's id as a number, which the family list converts from the member's text rid; -1 goes
  // with the user's own page.
  int rid() const { return rid_; }
  void setRid(int rid) { rid_ = rid; }
  // The family list sets this when the user still has to take the test, before it shows the alert
  // whose start button leads into that test.
  const std::string& quitTestAlertMessage() const { return quitTestAlertMessage_; }
  void setQuitTestAlertMessage(std::string message) { quitTestAlertMessage_ = std::move(message); }
  const PersonData& personData() const { return personData_; }
  const Tizhi& savedTizhi() const { return savedTizhi_; }
  const std::vector<std::string>& optionsTitle() const { return optionsTitle_; }
  const std::vector<std::string>& optionsDetail() const { return optionsDetail_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override { return 2; }
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) override;
  void TTFinishTest(const TizhiAnalyzeResult& result, TizhiTest& view) override;
  void TTDidQuitTest(TizhiTest& view) override;

 private:
  std::shared_ptr<Person> person() const;
  void reload();
  void showResult();
  void startTest(int gender, bool autoPop);
  void pop();
  std::shared_ptr<platform::ui::TableViewCell> typeCell();
  std::shared_ptr<platform::ui::TableViewCell> actionCell(std::size_t option);

  bool isRelation_ = false;
  int uid_ = 0;
  // Starts at the value used for the user, matching isRelation_ false, so a page that has not been
  // set up does not point at a member.
  int rid_ = -1;
  std::shared_ptr<User> user_;
  PersonData personData_;
  Tizhi savedTizhi_;
  std::string quitTestAlertMessage_;
  std::vector<std::string> optionsTitle_, optionsIcons_, optionsDetail_;
};

}  // namespace tavemo
