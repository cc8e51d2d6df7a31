/*
 * Runs the questionnaire as a table of three sections: a title picture, the question rows under a
 * progress header, and the submit button. The questionnaire object holds the answers and decides
 * which rows are open, while the cells are rebuilt from it on every reload. A segment change goes
 * through selectItem, which stores the answer, updates the header, scrolls on and reloads.
 * Submitting a complete test shows an overlay, waits, analyses the answers and hands the result to
 * the delegate before the screen dismisses itself.
 */
#include "constitution/TizhiTest.h"

#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ProgressHUD.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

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

// Measures with the same width that questionCell gives its label, so the computed row height fits
// the wrapped text.
double textHeight(const std::string& text, const Font& font) { return Label::heightForText(text, font, kTextWidth); }

std::shared_ptr<Label> headerLabel(const Rect& frame, TextAlignment alignment, std::string text) {
  auto label = Label::withText(frame, std::move(text), Font::systemFontOfSize(14), kGray, alignment);
  label->setShadowColor(Color::white());
  label->setShadowOffset({0, 1});
  return label;
}

}  // namespace

// The header is built here and not in viewDidLoad, because viewDidLoad and selectItem use its
// button and labels without a null check.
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
  // Before the view is loaded no reload is needed, since viewDidLoad reloads the table itself.
  if (isViewLoaded()) tableView()->reloadData();
}

void TizhiTest::viewDidLoad() {
  auto table = tableView();
  table->setBackgroundColor(Color::white());
  table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  // The target is attached here rather than in buildHeaderView, which runs inside the constructor,
  // before a shared pointer can own the screen.
  exitButton_->addTarget(ControlEventTouchUpInside, action(&TizhiTest::exitTest));
  table->reloadData();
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
  // 83 is the layout of questionCell added up: 15 above the text, a gap of 15, the control's 38
  // and 15 below it. A text 20 high puts the control at 50 to 88 and makes the row 103 high.
  // Change this number together with the frames there. The font must match too, as the current
  // row's larger bold font can wrap to more lines.
  return textHeight(question->text, openRowFont(questionnaire_.isCurrentRow(indexPath.row))) + 83;
}

std::optional<double> TizhiTest::heightForHeaderInSection(TableView&, int section) {
  return section == kQuestionSection ? kHeaderHeight : 0;
}

std::shared_ptr<View> TizhiTest::viewForHeaderInSection(TableView&, int section) {
  // The same header view is returned each time, so text set on its labels by selectItem survives a
  // table reload.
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
  button->addTarget(ControlEventTouchUpInside, action(&TizhiTest::submit));
  cell->contentView()->addSubview(button);
  return cell;
}

std::shared_ptr<TableViewCell> TizhiTest::questionCell(int row) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default);
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  const TizhiQuestion* question = questionnaire_.question(row);
  if (!question) return cell;
  // The id travels through the control's integer tag and selectItem turns it back into text, so
  // ids have to be plain decimal numbers: "12" comes back as "12", but "07" would come back as
  // "7". std::stoi throws on text that does not start with a number.
  const int questionTag = question->id.empty() ? 0 : std::stoi(question->id);
  cell->setTag(questionTag);

  // A closed row shows only its text on one fixed-height line and has no control, so it can't be
  // answered while closed.
  if (!questionnaire_.isRowOpen(row)) {
    auto background = std::make_shared<ImageView>(Rect{0, 0, 320, kClosedRowHeight});
    background->setImage(Image::named("tizhiTestNormalCellBg.png"));
    cell->setBackgroundView(background);
    cell->contentView()->addSubview(
        Label::withText({kTextLeft, 0, kTextWidth, kClosedRowHeight}, question->text, closedRowFont(), kGray));
    return cell;
  }

  const bool current = questionnaire_.isCurrentRow(row);
  const Font font = openRowFont(current);
  const double height = textHeight(question->text, font);
  const Color background = current ? kCurrentRowColor : Color::white();
  cell->setBackgroundColor(background);
  cell->contentView()->setBackgroundColor(background);

  cell->contentView()->addSubview(Label::wrapping({kTextLeft, kTextTop}, kTextWidth, question->text, font, kDarkGray));

  const auto& labels = TizhiQuestionnaire::answerLabels(question->id);
  auto control = std::make_shared<SegmentedControl>(std::vector<std::string>(labels.begin(), labels.end()),
                                                    Rect{kTextLeft, kTextTop + height + kControlGap, kTextWidth,
                                                         kControlHeight});
  control->setTag(questionTag);
  // The cell is new on each reload, so an earlier answer has to be put back into the control;
  // without one, no segment is set here.
  if (std::optional<int> answer = questionnaire_.answerIndex(question->id)) control->setSelectedSegmentIndex(*answer);
  // A weak pointer keeps the control's handler from holding the screen alive through its own view
  // tree.
  std::weak_ptr<TizhiTest> weak = weakSelf<TizhiTest>();
  control->addTarget(ControlEventValueChanged, [weak](Control& sender) {
    // The reload drops this row's cell; the control must outlive its own action.
    auto keepAlive = sender.shared_from_this();
    if (auto screen = weak.lock()) screen->selectItem(static_cast<SegmentedControl&>(sender));
  });
  cell->contentView()->addSubview(control);

  // The line starts at height + 82 and is 1 high, which makes it the bottom edge of a row of
  // height + 83.
  auto line = std::make_shared<ImageView>(Rect{0, height + 82, 320, 1});
  line->setImage(Image::named("bottomLine.png"));
  cell->contentView()->addSubview(line);
  return cell;
}

// Takes the question from the control's tag and the answer from its segment index. A rejected
// answer changes nothing on screen, a first answer moves the test on, and any other accepted
// answer only reloads the rows.
void TizhiTest::selectItem(SegmentedControl& control) {
  const int index = control.selectedSegmentIndex();
  const auto answered = questionnaire_.selectItem(std::to_string(control.tag()), index);
  if (answered == TizhiQuestionnaire::Answered::Rejected) return;

  if (answered == TizhiQuestionnaire::Answered::First) {
    messageLabel_->setText(questionnaire_.messageText());
    progressLabel_->setText(questionnaire_.progressText());
    // The row looked up below is now() - 1, so now() has to be at least 1 for a valid index.
    if (isViewLoaded() && questionnaire_.now() >= 1) {
      // The next question opens right below the answered one, so moving by the answered row's
      // height as it is now laid out brings the next question to where the answered one was.
      auto table = tableView();
      const double step =
          heightForRowAtIndexPath(*table, {kQuestionSection, questionnaire_.now() - 1}).value_or(kClosedRowHeight);
      Point offset = table->contentOffset();
      table->setContentOffset({offset.x, offset.y + step}, false);
    }
  }
  // Needed for a changed answer as well, since the rows are drawn from the questionnaire and not
  // updated in place.
  if (isViewLoaded()) tableView()->reloadData();
}

void TizhiTest::exitTest() {
  auto sheet = std::make_shared<ActionSheet>("确定要放弃吗？", std::weak_ptr<ActionSheetDelegate>(weakSelf<TizhiTest>()),
                                             std::optional<std::string>("继续答题"),
                                             std::optional<std::string>("我放弃"), std::vector<std::string>{});
  sheet->setActionSheetStyle(ActionSheetStyle::BlackOpaque);
  sheet->showInView(view());
}

void TizhiTest::actionSheetClickedButtonAtIndex(ActionSheet&, int buttonIndex) {
  // Button 0 is the one that gives up; any other button leaves the test and its answers as they
  // are.
  if (buttonIndex != 0) return;
  // This screen does not close itself here, so without a live delegate nothing happens.
  if (auto target = delegate()) target->TTDidQuitTest(*this);
}

void TizhiTest::submit() {
  // An incomplete test stops before the overlay is created, so the user can go on answering and
  // submit again.
  if (!questionnaire_.isComplete()) {
    auto alert = std::make_shared<AlertView>("测试尚未完成", "", std::weak_ptr<AlertViewDelegate>(),
                                             std::optional<std::string>("知道了"), std::vector<std::string>{});
    alert->show();
    return;
  }
  // The overlay also serves as the busy flag: a second tap during the delay would otherwise
  // schedule a second analysis and report the result twice.
  if (progressOverlay_) return;

  progressOverlay_ = ProgressHUD::over(view());
  progressOverlay_->setRemovesFromSuperviewOnHide(true);
  progressOverlay_->show(true);

  // The screen may be closed during the two-second wait; the weak pointer then turns the delayed
  // call into nothing.
  std::weak_ptr<TizhiTest> weak = weakSelf<TizhiTest>();
  platform::RunLoop::main().performAfter(kSubmitDelay, [weak] {
    if (auto screen = weak.lock()) screen->submitTest();
  });
}

void TizhiTest::hideProgressOverlay() {
  if (!progressOverlay_) return;
  progressOverlay_->hide(true);
  // Clearing the pointer ends the busy state that submit checks, so a later submission is
  // possible.
  progressOverlay_.reset();
}

void TizhiTest::submitTest() {
  // The delegate may release this screen while it handles the result.
  auto keepAlive = shared_from_this();
  // Comes before the result check, so the overlay goes away even when there is no result and the
  // screen stays open.
  hideProgressOverlay();
  std::optional<TizhiAnalyzeResult> result = questionnaire_.submitResult();
  if (!result) return;
  // The delegate gets the result before the tab bar notification and the dismissal; with no
  // delegate left, the screen still closes but the result is not passed on.
  if (auto target = delegate()) target->TTFinishTest(*result, *this);
  platform::NotificationCenter::defaultCenter().post("showBlackTabBar");
  dismissModalViewControllerAnimated(true);
}

}  // namespace tavemo
