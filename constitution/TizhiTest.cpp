#include "constitution/TizhiTest.h"

#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;
using platform::render::TextMeasurer;

namespace {

enum Section { kTitleSection = 0, kQuestionSection = 1, kSubmitSection = 2 };

constexpr double kTitleRowHeight = 100;
constexpr double kHeaderHeight = 40;
constexpr double kSubmitRowHeight = 80;
constexpr double kClosedRowHeight = 40;
constexpr double kTextLeft = 15;
constexpr double kTextWidth = 290;
constexpr double kTextTop = 15;
constexpr double kControlGap = 15;
constexpr double kControlHeight = 38;

const Color kGray = Color::rgb(128, 128, 128);
const Color kDarkGray = Color::rgb(85, 85, 85);
const Color kCurrentRowColor = Color::rgb(239, 243, 233);

Font closedRowFont() { return Font::named("Helvetica Neue", 14); }
Font openRowFont(bool current) { return current ? Font::named("Arial-BoldMT", 18) : Font::named("Helvetica Neue", 16); }

double textHeight(const std::string& text, const Font& font) {
  if (text.empty()) return 0;
  return TextMeasurer::sizeWithFont(text, font, {kTextWidth, 10000}).height;
}

std::shared_ptr<Label> headerLabel(const Rect& frame, TextAlignment alignment, std::string text) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(Font::systemFontOfSize(14));
  label->setTextColor(kGray);
  label->setShadowColor(Color::white());
  label->setShadowOffset({0, 1});
  label->setBackgroundColor(Color::clear());
  label->setTextAlignment(alignment);
  label->setText(std::move(text));
  return label;
}

}  // namespace

TizhiTest::TizhiTest() { buildHeaderView(); }

TizhiTest::~TizhiTest() = default;

void TizhiTest::buildHeaderView() {
  headerView_ = std::make_shared<View>(Rect{0, 0, 320, kHeaderHeight});
  auto background = std::make_shared<ImageView>(Rect{0, 0, 320, kHeaderHeight});
  background->setImage(Image::named("testHeaderBg.png"));
  headerView_->addSubview(background);

  messageLabel_ = headerLabel({15, 0, 200, kHeaderHeight}, TextAlignment::Left, questionnaire_.messageText());
  headerView_->addSubview(messageLabel_);
  progressLabel_ = headerLabel({0, 0, 230, kHeaderHeight}, TextAlignment::Right, questionnaire_.progressText());
  headerView_->addSubview(progressLabel_);

  exitButton_ = std::make_shared<Button>(ButtonType::Custom, Rect{240, 0, 80, kHeaderHeight});
  exitButton_->setImage(Image::named("testExitButton.png"));
  headerView_->addSubview(exitButton_);
}

void TizhiTest::setGender(int gender) {
  questionnaire_.setGender(gender);
  if (tableView_) tableView_->reloadData();
}

void TizhiTest::loadView() {
  auto root = std::make_shared<View>(Rect{0, 20, 320, 460});
  root->setBackgroundColor(Color::white());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);

  tableView_ = std::make_shared<TableView>(root->bounds(), TableViewStyle::Plain);
  tableView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(Color::white());
  tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  root->addSubview(tableView_);
  setView(root);
}

void TizhiTest::viewDidLoad() {
  auto self = std::static_pointer_cast<TizhiTest>(shared_from_this());
  tableView_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<TableViewDelegate>(self));
  std::weak_ptr<TizhiTest> weak = self;
  exitButton_->addTarget(ControlEventTouchUpInside, [weak](Control&) {
    if (auto screen = weak.lock()) screen->exitTest();
  });
  tableView_->reloadData();
  platform::Analytics::shared().logEvent(kStartEvent);
}

int TizhiTest::numberOfRowsInSection(TableView&, int section) {
  if (section == kQuestionSection) return static_cast<int>(questionnaire_.questions().size());
  return 1;
}

std::optional<double> TizhiTest::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  switch (indexPath.section) {
    case kTitleSection: return kTitleRowHeight;
    case kSubmitSection: return kSubmitRowHeight;
    default: break;
  }
  const TizhiQuestion* question = questionnaire_.question(indexPath.row);
  if (!question || !questionnaire_.isRowOpen(indexPath.row)) return kClosedRowHeight;
  return textHeight(question->text, openRowFont(questionnaire_.isCurrentRow(indexPath.row))) + 83;
}

std::optional<double> TizhiTest::heightForHeaderInSection(TableView&, int section) {
  return section == kQuestionSection ? kHeaderHeight : 0;
}

std::shared_ptr<View> TizhiTest::viewForHeaderInSection(TableView&, int section) {
  return section == kQuestionSection ? headerView_ : nullptr;
}

std::optional<IndexPath> TizhiTest::willSelectRowAtIndexPath(TableView&, IndexPath) {
  // Answers are chosen with the segments; no row is selectable.
  return std::nullopt;
}

std::shared_ptr<TableViewCell> TizhiTest::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section == kQuestionSection) return questionCell(indexPath.row);

  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default);
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  if (indexPath.section == kTitleSection) {
    auto title = std::make_shared<ImageView>(Rect{0, 0, 320, kTitleRowHeight});
    title->setImage(Image::named("testTitle.png"));
    cell->contentView()->addSubview(title);
    return cell;
  }
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{25, 15, 270, 40});
  button->setImage(Image::named("submitTestButton.png"));
  button->setImage(Image::named("submitTestButton_active.png"), ControlStateHighlighted);
  std::weak_ptr<TizhiTest> weak = std::static_pointer_cast<TizhiTest>(shared_from_this());
  button->addTarget(ControlEventTouchUpInside, [weak](Control&) {
    if (auto screen = weak.lock()) screen->submit();
  });
  cell->contentView()->addSubview(button);
  return cell;
}

std::shared_ptr<TableViewCell> TizhiTest::questionCell(int row) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default);
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  const TizhiQuestion* question = questionnaire_.question(row);
  if (!question) return cell;
  const int questionTag = question->id.empty() ? 0 : std::stoi(question->id);
  cell->setTag(questionTag);

  if (!questionnaire_.isRowOpen(row)) {
    auto background = std::make_shared<ImageView>(Rect{0, 0, 320, kClosedRowHeight});
    background->setImage(Image::named("tizhiTestNormalCellBg.png"));
    cell->setBackgroundView(background);
    auto label = std::make_shared<Label>(Rect{kTextLeft, 0, kTextWidth, kClosedRowHeight});
    label->setFont(closedRowFont());
    label->setTextColor(kGray);
    label->setBackgroundColor(Color::clear());
    label->setText(question->text);
    cell->contentView()->addSubview(label);
    return cell;
  }

  const bool current = questionnaire_.isCurrentRow(row);
  const Font font = openRowFont(current);
  const double height = textHeight(question->text, font);
  const Color background = current ? kCurrentRowColor : Color::white();
  cell->setBackgroundColor(background);
  cell->contentView()->setBackgroundColor(background);

  auto label = std::make_shared<Label>(Rect{kTextLeft, kTextTop, kTextWidth, height});
  label->setFont(font);
  label->setTextColor(kDarkGray);
  label->setBackgroundColor(Color::clear());
  label->setNumberOfLines(0);
  label->setLineBreakMode(LineBreakMode::WordWrap);
  label->setText(question->text);
  cell->contentView()->addSubview(label);

  const auto& labels = TizhiQuestionnaire::answerLabels(question->id);
  auto control = std::make_shared<SegmentedControl>(std::vector<std::string>(labels.begin(), labels.end()),
                                                    Rect{kTextLeft, kTextTop + height + kControlGap, kTextWidth,
                                                         kControlHeight});
  control->setTag(questionTag);
  if (std::optional<int> answer = questionnaire_.answerIndex(question->id)) control->setSelectedSegmentIndex(*answer);
  std::weak_ptr<TizhiTest> weak = std::static_pointer_cast<TizhiTest>(shared_from_this());
  control->addTarget(ControlEventValueChanged, [weak](Control& sender) {
    // The reload drops this row's cell; the control must outlive its own action.
    auto keepAlive = sender.shared_from_this();
    if (auto screen = weak.lock()) screen->selectItem(static_cast<SegmentedControl&>(sender));
  });
  cell->contentView()->addSubview(control);

  auto line = std::make_shared<ImageView>(Rect{0, height + 82, 320, 1});
  line->setImage(Image::named("bottomLine.png"));
  cell->contentView()->addSubview(line);
  return cell;
}

void TizhiTest::selectItem(SegmentedControl& control) {
  const double step = TizhiQuestionnaire::scrollStep(control.frame().y);
  const int index = control.selectedSegmentIndex();
  const auto answered = questionnaire_.selectItem(std::to_string(control.tag()), index);
  if (answered == TizhiQuestionnaire::Answered::Rejected) return;

  if (answered == TizhiQuestionnaire::Answered::First) {
    messageLabel_->setText(questionnaire_.messageText());
    progressLabel_->setText(questionnaire_.progressText());
    if (tableView_ && questionnaire_.now() >= 1) {
      Point offset = tableView_->contentOffset();
      tableView_->setContentOffset({offset.x, offset.y + step}, false);
    }
  }
  if (tableView_) tableView_->reloadData();
}

void TizhiTest::exitTest() {
  auto self = std::static_pointer_cast<TizhiTest>(shared_from_this());
  auto sheet = std::make_shared<ActionSheet>("确定要放弃吗？", std::weak_ptr<ActionSheetDelegate>(self),
                                             std::optional<std::string>("继续答题"),
                                             std::optional<std::string>("我放弃"), std::vector<std::string>{});
  sheet->setActionSheetStyle(ActionSheetStyle::BlackOpaque);
  sheet->showInView(view());
}

void TizhiTest::actionSheetClickedButtonAtIndex(ActionSheet&, int buttonIndex) {
  if (buttonIndex != 0) return;
  if (auto target = delegate()) target->TTDidQuitTest(*this);
}

void TizhiTest::submit() {
  if (!questionnaire_.isComplete()) {
    auto alert = std::make_shared<AlertView>("测试尚未完成", "", std::weak_ptr<AlertViewDelegate>(),
                                             std::optional<std::string>("知道了"), std::vector<std::string>{});
    alert->show();
    return;
  }
  if (progressOverlay_) return;

  // A dimmed box with a spinner while the answers are "analysed".
  auto root = view();
  progressOverlay_ = std::make_shared<View>(root->bounds());
  progressOverlay_->setBackgroundColor(Color::rgb(0, 0, 0, 0.2));
  auto box = std::make_shared<View>(Rect{110, 190, 100, 100});
  box->setBackgroundColor(Color::rgb(0, 0, 0, 0.75));
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
  spinner->sizeToFit();
  spinner->setCenter({50, 50});
  spinner->startAnimating();
  box->addSubview(spinner);
  progressOverlay_->addSubview(box);
  root->addSubview(progressOverlay_);

  std::weak_ptr<TizhiTest> weak = std::static_pointer_cast<TizhiTest>(shared_from_this());
  platform::RunLoop::main().performAfter(kSubmitDelay, [weak] {
    if (auto screen = weak.lock()) screen->submitTest();
  });
}

void TizhiTest::hideProgressOverlay() {
  if (!progressOverlay_) return;
  progressOverlay_->removeFromSuperview();
  progressOverlay_.reset();
}

void TizhiTest::submitTest() {
  // The delegate may release this screen while it handles the result.
  auto keepAlive = shared_from_this();
  hideProgressOverlay();
  std::optional<TizhiAnalyzeResult> result = questionnaire_.submitResult();
  if (!result) return;
  if (auto target = delegate()) target->TTFinishTest(*result, *this);
  platform::NotificationCenter::defaultCenter().post("showBlackTabBar");
  dismissModalViewControllerAnimated(true);
}

}  // namespace tavemo
