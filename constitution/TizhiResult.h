#pragma once
// The result screen: the main type's tag, the companion-and-tendency sentence with the
// priority advice, a strip of pictures for the type and gender, the five advice sections
// and a closing tip. Built once from its input; it stores nothing.

#include <memory>
#include <string_view>

#include "constitution/TizhiResultContent.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/views/ScrollView.h"

namespace tavemo {

class TizhiResult : public platform::ui::TableScreen {
 public:
  static constexpr const char* kInfoTitle = "提示";
  static constexpr const char* kInfoMessage = "《中医体质分类与判定》是中华中医药学会于2009年4月9日颁布的国家标准。";

  // A fresh result of the analyzer.
  explicit TizhiResult(TizhiAnalyzeResult result);
  // A stored exam: its score string re-classified with the person's gender.
  TizhiResult(std::string_view stringScores, int gender);
  ~TizhiResult() override;

  const TizhiResultContent& content() const { return content_; }
  const TizhiAnalyzeResult& result() const { return content_.result(); }
  const std::string& jyqxText() const { return content_.jyqxText(); }
  // Made with row 2 of the first section.
  std::shared_ptr<platform::ui::ScrollView> pictureStrip() const { return strip_.lock(); }

  void alertInfo();

  void viewDidLoad() override;

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override { return 7; }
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

 private:
  std::shared_ptr<platform::ui::TableViewCell> summaryCell(int row);
  std::shared_ptr<platform::ui::TableViewCell> sectionCell(int section);

  TizhiResultContent content_;
  std::weak_ptr<platform::ui::ScrollView> strip_;
};

}  // namespace tavemo
