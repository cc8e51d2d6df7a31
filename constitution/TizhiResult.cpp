/*
 * Lays out an analysis result as a table of seven sections: a three-row summary, five advice
 * sections and a closing tip. The constructors fill content_, and the table callbacks read their
 * texts, picture names and counts from it. Row heights are computed apart from the cells, so the
 * offsets used in summaryCell and sectionCell have to agree with heightForRowAtIndexPath. An
 * advice section without content gets no row and no header, and the header code depends on that to
 * index the advice list.
 */
#include "constitution/TizhiResult.h"

#include "platform/render/Image.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

namespace {

constexpr int kSummarySection = 0;
// Sections 1 to 5 map to advice entries 0 to 4 by subtracting this value.
constexpr int kFirstAdviceSection = 1;
constexpr int kLastAdviceSection = 5;
constexpr int kTipSection = 6;

constexpr double kTitleRowHeight = 60;
// Holds the strip built in summaryCell: 15 above it plus its height of 165.
constexpr double kStripRowHeight = 180;
constexpr double kHeaderHeight = 40;
constexpr double kTipRowHeight = 80;
constexpr double kTextLeft = 20;
// With 20 on the left, this leaves another 20 free on the right of the 320-wide layout.
constexpr double kTextWidth = 280;

const Color kDarkGray = Color::rgb(85, 85, 85);

Font bodyFont() { return Font::named("Helvetica Neue", 16); }

// Must measure with the same font and width that bodyLabel draws with; otherwise rows come out too
// short or too tall for their text.
double textHeight(const std::string& text) { return Label::heightForText(text, bodyFont(), kTextWidth); }

std::shared_ptr<Label> bodyLabel(Point origin, const std::string& text) {
  return Label::wrapping(origin, kTextWidth, text, bodyFont(), kDarkGray);
}

// A picture centred on a point; an empty view when the picture is missing.
std::shared_ptr<ImageView> centredPicture(const std::string& name, Point centre) {
  auto picture = std::make_shared<ImageView>(Image::named(name));
  picture->setCenter(centre);
  return picture;
}

std::shared_ptr<TableViewCell> plainCell() {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default);
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  return cell;
}

}  // namespace

TizhiResult::TizhiResult(TizhiAnalyzeResult result) : content_(std::move(result)) { setTitle("测试结果"); }

// Nothing but the score string and gender is needed, because the classification is worked out
// again from them.
TizhiResult::TizhiResult(std::string_view stringScores, int gender)
    : content_(TizhiResultContent::fromStringScores(stringScores, gender)) {
  setTitle("测试结果");
}

TizhiResult::~TizhiResult() = default;

// content_ is already filled by the constructor, so the reload can ask for rows and heights at
// once.
void TizhiResult::viewDidLoad() {
  auto table = tableView();
  table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  table->setAllowsSelection(false);
  table->reloadData();
}

// Advice section 3 has a row only if the advice list holds more than two entries, as its index is
// 2. The summary and tip rows do not depend on the advice list.
int TizhiResult::numberOfRowsInSection(TableView&, int section) {
  if (section == kSummarySection) return 3;
  if (section == kTipSection) return 1;
  // A result without a known type has no advice to show.
  return static_cast<std::size_t>(section - kFirstAdviceSection) < content_.tizhiDesc().size() ? 1 : 0;
}

std::optional<double> TizhiResult::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section == kSummarySection) {
    if (indexPath.row == 0) return kTitleRowHeight;
    if (indexPath.row == 2) return kStripRowHeight;
    // Matches row 1 of summaryCell: 10 above the sentence, 3 between the texts and 10 below. A
    // sentence 40 high and a description 60 high give 40 + 20 + 60 + 3 = 123; with no description
    // height the row is 60.
    double height = textHeight(content_.jyqxText()) + 20;
    const double description = textHeight(content_.result().description);
    if (description > 0) height += description + 3;
    return height;
  }
  if (indexPath.section == kTipSection) return kTipRowHeight;
  // sectionCell puts the text at 13, so 28 leaves 15 below it.
  return textHeight(content_.sectionText(static_cast<std::size_t>(indexPath.section - kFirstAdviceSection))) + 28;
}

// Height 0 also tells viewForHeaderInSection that there is no header to build.
std::optional<double> TizhiResult::heightForHeaderInSection(TableView& tableView, int section) {
  if (section < kFirstAdviceSection || section > kLastAdviceSection) return 0;
  return numberOfRowsInSection(tableView, section) > 0 ? kHeaderHeight : 0;
}

std::shared_ptr<View> TizhiResult::viewForHeaderInSection(TableView& tableView, int section) {
  // A height above 0 means the section lies in 1 to 5 and has an advice entry, which keeps the
  // index below in range. Without this test, an empty advice list would be read past its end.
  if (!heightForHeaderInSection(tableView, section).value_or(0)) return nullptr;
  const TizhiSection& advice = content_.tizhiDesc()[static_cast<std::size_t>(section - kFirstAdviceSection)];
  auto header = std::make_shared<View>(Rect{0, 0, 320, kHeaderHeight});
  auto background = std::make_shared<ImageView>(Rect{0, 0, 320, kHeaderHeight});
  background->setImage(Image::named("32040_2.png"));
  header->addSubview(background);
  auto title = Label::withText({15, 0, 305, kHeaderHeight}, advice.title, Font::named("Arial-BoldMT", 16), kDarkGray);
  title->setShadowColor(Color::white());
  title->setShadowOffset({0, 1});
  header->addSubview(title);
  return header;
}

// Returning no path refuses the selection of any row, in line with the selection switched off in
// viewDidLoad.
std::optional<IndexPath> TizhiResult::willSelectRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }

std::shared_ptr<TableViewCell> TizhiResult::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section == kSummarySection) return summaryCell(indexPath.row);
  if (indexPath.section == kTipSection) {
    auto cell = plainCell();
    auto tip = std::make_shared<ImageView>(Rect{0, 0, 320, kTipRowHeight});
    tip->setImage(Image::named("tizhiTestTip.png"));
    cell->contentView()->addSubview(tip);
    return cell;
  }
  return sectionCell(indexPath.section);
}

std::shared_ptr<TableViewCell> TizhiResult::summaryCell(int row) {
  auto cell = plainCell();
  const auto& content = cell->contentView();
  if (row == 0) {
    content->addSubview(centredPicture("testResultTitle.png", {65, 30}));
    // The tag is optional, and without one the row shows just the title picture and the info
    // button.
    if (std::optional<std::string> tag = content_.tagPictureName()) content->addSubview(centredPicture(*tag, {155, 30}));
    auto info = std::make_shared<Button>(ButtonType::InfoDark);
    // Sized before it is centred, so that the centre is set for the final size.
    info->sizeToFit();
    info->setCenter({285, 30});
    info->addTarget(ControlEventTouchUpInside, action(&TizhiResult::alertInfo));
    content->addSubview(info);
    return cell;
  }
  if (row == 1) {
    const double sentence = textHeight(content_.jyqxText());
    const std::string& description = content_.result().description;
    content->addSubview(bodyLabel({kTextLeft, 10}, content_.jyqxText()));
    // Starts 3 below the sentence, which itself starts at 10: a sentence 40 high puts the
    // description at 53. Changing this offset means changing the height sum for row 1 too.
    content->addSubview(bodyLabel({kTextLeft, sentence + 13}, description));
    return cell;
  }

  auto strip = std::make_shared<ScrollView>(Rect{0, 15, 320, 165});
  strip->setBackgroundColor(Color::clear());
  strip->setIndicatorStyle(ScrollIndicatorStyle::Black);
  strip->setPagingEnabled(false);
  strip->setClipsToBounds(false);
  strip->setContentInset({0, 20, 0, 20});
  std::vector<std::string> names = content_.pictureNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Picture i starts at i times kPictureStep, so the first sits at 0. The content width set
    // after the loop comes from content_ and has to cover the same number of pictures.
    auto picture = std::make_shared<ImageView>(
        Rect{static_cast<double>(i) * TizhiResultContent::kPictureStep, 0, TizhiResultContent::kPictureSize,
             TizhiResultContent::kPictureSize});
    picture->setImage(Image::named(names[i]));
    strip->addSubview(picture);
  }
  strip->setContentSize({content_.stripContentWidth(), TizhiResultContent::kPictureSize});
  content->addSubview(strip);
  // Kept as a weak pointer, so this screen does not hold the strip alive; pictureStrip gives null
  // once the strip is gone. If the row is built again, the pointer moves to the newer strip.
  strip_ = strip;
  return cell;
}

std::shared_ptr<TableViewCell> TizhiResult::sectionCell(int section) {
  auto cell = plainCell();
  // Uses the same section text and index that heightForRowAtIndexPath measures.
  const std::string text = content_.sectionText(static_cast<std::size_t>(section - kFirstAdviceSection));
  cell->contentView()->addSubview(bodyLabel({kTextLeft, 13}, text));
  return cell;
}

void TizhiResult::alertInfo() {
  // The delegate is an empty weak pointer and the list of further buttons is empty, so the alert
  // just informs and no choice comes back to this screen.
  auto alert = std::make_shared<AlertView>(kInfoTitle, kInfoMessage, std::weak_ptr<AlertViewDelegate>(),
                                           std::optional<std::string>("知道了"), std::vector<std::string>{});
  alert->show();
}

}  // namespace tavemo
