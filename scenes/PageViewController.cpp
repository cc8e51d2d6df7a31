/*
 * Shows one scene page as a table of pictures, index entries and text, with an optional picture
 * header and a like panel that scrolls with the rows. loadView makes the views, viewDidLoad wires
 * them and places the panel, and loadPageHeaderImages fills the header when called. Cells waiting
 * for a fetched picture are kept by row in contentImages_, which the cell and height methods
 * consult first; imageLoadedBy then has the table take up the new height. A vote runs from doVote
 * through getNewILikeCount and voteAnswered to setILikeCount, and a stored flag makes later loads
 * ask for the count alone.
 */
#include "scenes/PageViewController.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "account/ServerRefusal.h"
#include "account/User.h"
#include "more/GifView.h"
#include "net/HiRequest.h"
#include "net/HiResponseGuarder.h"
#include "net/ResponsePacket.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controllers/AlertView.h"
#include "scenes/SceneContentCells.h"
#include "scenes/SceneGroupController.h"
#include "scenes/SceneImageLoading.h"
#include "scenes/SceneImageReference.h"
#include "scenes/ScenePageIndex.h"
#include "scenes/ScenePageText.h"
#include "scenes/SceneValues.h"
#include "store/dao.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;
namespace http = platform::http;
namespace fs = std::filesystem;

namespace {

constexpr double kPageWidth = 320;
constexpr double kBarsHeight = 64;  // status bar and navigation bar

bool isRemote(const std::string& url) { return SceneImageReference::kind(url) == SceneImageReference::Kind::Remote; }

// The folder of a cache file exists before a fetch writes into it.
std::optional<fs::path> preparedCacheFile(const std::optional<fs::path>& file) {
  // No cache path means the fetch is simply given no file to write.
  if (!file) return std::nullopt;
  std::error_code error;
  // The error_code form keeps a folder that cannot be made from throwing; the path is returned
  // either way.
  fs::create_directories(file->parent_path(), error);
  return file;
}

// A 200-wide picture starts at x 60 and a 320-wide one at 0. A wider one gets a negative x and
// overhangs both sides equally.
Rect centred(Size size) { return {(kPageWidth - size.width) / 2, 0, size.width, size.height}; }

void playGif(ImageView& pictureView, Size size, const fs::path& file) {
  // An earlier animation is taken out first, or the two would lie on top of each other. The list
  // is copied because removal changes it during the walk.
  for (const auto& old : std::vector(pictureView.subviews()))
    if (std::dynamic_pointer_cast<GifView>(old)) old->removeFromSuperview();
  pictureView.addSubview(GifView::initWithFrame({0, 0, size.width, size.height}, file));
}

// A count the server sends as a number of any size, as the whole number the panel shows;
// beyond what that can hold it shows the largest.
long long wholeCount(double count) {
  constexpr double kLimit = 9223372036854775807.0;  // 2^63 once rounded
  // Checked before the cast, since converting a double outside the range of long long is undefined
  // in C++. A count of 1e19 becomes the largest value.
  if (count >= kLimit) return std::numeric_limits<long long>::max();
  if (count <= -kLimit) return std::numeric_limits<long long>::min();
  return static_cast<long long>(count);
}

}  // namespace

std::shared_ptr<PageViewController> PageViewController::initWithPage(std::shared_ptr<ScenePage> page,
                                                                     bool needPageBounces) {
  return std::shared_ptr<PageViewController>(new PageViewController(std::move(page), needPageBounces));
}

// A null page is replaced by an empty one, so the other methods use page_ without testing it. The
// bar flag is read from page_ because the parameter has been moved from by then.
PageViewController::PageViewController(std::shared_ptr<ScenePage> page, bool needPageBounces)
    : ViewController("PageViewController"),
      page_(page ? std::move(page) : std::make_shared<ScenePage>()),
      needPageBounces_(needPageBounces),
      isNavigationBarHidden_(page_->isNavigationBarHidden) {}

PageViewController::~PageViewController() {
  // The picture views may outlive this page inside cells still on screen.
  for (auto& [row, cell] : contentImages_) {
    // Index cells share this map but were given no delegate, so the cast passes over them.
    if (auto picture = std::dynamic_pointer_cast<ContentsImageCell>(cell)) picture->contentImage()->setDelegate(nullptr);
  }
}

void PageViewController::loadView() {
  auto root = std::make_shared<View>(Rect{0, 0, kPageWidth, 480});
  root->setBackgroundPatternImage(Image::named("sence_default_background.png"));
  table_ = std::make_shared<UITableViewWithTapEvent>(Rect{0, 0, kPageWidth, 480});
  table_->setBackgroundColor(Color::clear());
  table_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  root->addSubview(table_);
  // Panel and picture start without height and outside the table; loadPageHeaderImages gives them
  // their size.
  headerPanel_ = std::make_shared<View>(Rect{0, 0, kPageWidth, 0});
  headerImage_ = std::make_shared<UIHTTPImageView>(Rect{0, 0, kPageWidth, 0});
  headerPanel_->addSubview(headerImage_);
  // Only built here: viewDidLoad adds it to the table when the page shows likes.
  votePanel_ = std::make_shared<View>(Rect{0, 0, 80, 36});
  voteBG_ = std::make_shared<ImageView>(Rect{0, 0, 80, 36});
  auto bg = Image::named("scene_vote_bg.png");
  auto bgOn = Image::named("scene_vote_bg_active.png");
  // The heart stays whole in the left cap; the plain pill stretches past it.
  voteBG_->setImage(bg ? bg->stretchableImageWithLeftCapWidth(24, 0) : nullptr);
  voteBG_->setHighlightedImage(bgOn ? bgOn->stretchableImageWithLeftCapWidth(24, 0) : nullptr);
  // Background and button both stretch with the panel, so setting the panel's frame is enough to
  // fit a longer text.
  voteBG_->setAutoresizingMask(AutoresizingFlexibleWidth);
  voteButton_ = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 80, 36});
  voteButton_->setTitleFont(Font::boldSystemFontOfSize(15));
  voteButton_->setTitleColor(Color::white());
  // The count is shown on a disabled button, so that state needs the white title too.
  voteButton_->setTitleColor(Color::white(), ControlStateDisabled);
  voteButton_->setAutoresizingMask(AutoresizingFlexibleWidth);
  voteButton_->setTitleEdgeInsets({0, 16, 0, 0});  // clear of the heart at the left
  votePanel_->addSubview(voteBG_);
  votePanel_->addSubview(voteButton_);
  setView(root);
}

void PageViewController::viewDidLoad() {
  auto self = std::dynamic_pointer_cast<PageViewController>(shared_from_this());
  table_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  table_->setBounces(needPageBounces_);
  table_->setShowsVerticalScrollIndicator(page_->needScrollBar);
  // A header picture runs under the translucent bars; without one the first rows start below them.
  if (page_->headerImages.empty()) {
    // The inset alone only reserves the space; the matching offset of -64 makes the page open with
    // its first row below the bars.
    table_->setContentInset({kBarsHeight, 0, 0, 0});
    table_->setContentOffset({0, -kBarsHeight});
  }
  voteButton_->addTarget(ControlEventTouchUpInside, action(&PageViewController::doVote));
  // A remote picture of unknown size has a row of no height, which the table never builds:
  // its cell is made here so that its fetch starts and gives the row its height.
  for (int row = 0; row < static_cast<int>(page_->contents.size()); ++row) {
    auto picture = std::dynamic_pointer_cast<ScenePageImage>(page_->contents[row]);
    if (picture && picture->getSize().height == 0 && !picture->getImage() &&
        SceneImageReference::kind(picture->imageName) == SceneImageReference::Kind::Remote)
      contentImages_[row] = pictureCell(row);
  }

  if (!page_->iLikeIsShow) {
    votePanel_->setHidden(true);
    return;
  }
  voteButton_->setTitle("");
  table_->addSubview(votePanel_);
  Rect f = votePanel_->frame();
  // The panel is a subview of the table, so this position is in content coordinates. The width is
  // taken from the title even when the voted branch leaves the button blank until the count comes.
  votePanel_->setFrame({page_->iLikePosition.x, page_->iLikePosition.y, panelWidthFor(page_->iLikeTitle), f.height});
  if (!platform::UserDefaults::standard()->boolForKey(votedKey())) {
    votePanel_->setHidden(false);
    voteButton_->setEnabled(true);
    voteButton_->setTitle(page_->iLikeTitle);
  } else {
    // Already voted under this key: the request goes out without the vote, and the answer fills
    // the panel.
    getNewILikeCount(false);
  }
}

// Measures with the button's own font so the result matches what is drawn. The extra 40 covers the
// 16-point inset that clears the heart, plus some margin: a text 35 wide gives a panel of 75. The
// limit of 280 plus 40 comes to the page width.
double PageViewController::panelWidthFor(const std::string& text) const {
  return platform::render::TextMeasurer::sizeWithFont(text, voteButton_->titleFont(), {280, 1000}).width + 40;
}

// User, scene and page all go into the key, so another account on the same device has its own flag
// for the same page.
std::string PageViewController::votedKey() const {
  return platform::formatText(platform::localizedString(kVoteKeyFormat),
                              {User::getInstance()->uid(), page_->sceneID, page_->pageID});
}

void PageViewController::loadPageHeaderImages() {
  // Forces the view to load, since the header views used below are null until loadView has run.
  view();
  // Scrolling asks again and again; a header whose picture is still coming is built already.
  if (headerLoaded_ || headerImage_->image() || page_->headerImages.empty()) return;
  // Set before any fetch starts, so a repeated call while the picture is on its way cannot add the
  // border, footer and mask a second time.
  headerLoaded_ = true;
  const double height = page_->headerHeight;
  headerPanel_->setFrame({0, 0, kPageWidth, height});
  headerImage_->setFrame({0, 0, kPageWidth, height});
  // The panel had no height until now, so it is sized before the table takes it as its header.
  table_->setTableHeaderView(headerPanel_);

  // The early return has ruled out an empty list. Only the first header picture is used: directly
  // if it is at hand, otherwise fetched when its address is remote.
  const auto& first = page_->headerImages.front();
  if (auto image = first->getImage()) {
    headerImage_->setImage(image);
  } else if (auto url = first->getImageURL(); url && isRemote(*url)) {
    headerImage_->setImageWithURL(*url, preparedCacheFile(first->getLocalCachePath()), nullptr);
  }
  // Border, footer and mask are added in this order, each lying over the ones before it and the
  // picture.
  if (page_->borderStyle == 1) {
    auto border = Image::named("pic_border.png");
    auto frame = std::make_shared<ImageView>(border ? border->stretchableImageWithLeftCapWidth(30, 30) : nullptr);
    frame->setFrame({0, 0, kPageWidth, height});
    headerPanel_->addSubview(frame);
  }
  if (page_->footerStyle != 0) {
    // Style 1 takes the light footer; any other value except 0 takes the dark one.
    auto footer = std::make_shared<ImageView>(
        Image::named(page_->footerStyle == 1 ? "pic_footer_light.png" : "pic_footer_dark.png"));
    // Sits on the bottom edge: a header 200 high puts it at y 155.
    footer->setFrame({0, height - 45, kPageWidth, 45});
    headerPanel_->addSubview(footer);
  }
  if (!page_->mask.empty()) {
    mask_ = std::make_shared<UIHTTPImageView>(Rect{0, 0, kPageWidth, height});
    // A remote mask is fetched without a cache file; any other is loaded by name for this scene.
    if (SceneImageReference::kind(page_->mask) == SceneImageReference::Kind::Remote) {
      mask_->setImageWithURL(page_->mask, nullptr);
    } else {
      mask_->setImage(loadSceneImage(page_->sceneID, page_->mask, false));
    }
    headerPanel_->setFrame({0, 0, kPageWidth, height});
    headerPanel_->addSubview(mask_);
  }
}

int PageViewController::numberOfRowsInSection(TableView&, int) { return static_cast<int>(page_->contents.size()); }

std::shared_ptr<TableViewCell> PageViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  const int row = indexPath.row;
  // Returning the kept cell preserves its picture or running fetch; building a new one would start
  // the fetch again.
  if (auto kept = contentImages_.find(row); kept != contentImages_.end()) return kept->second;
  if (row < 0 || row >= static_cast<int>(page_->contents.size())) return std::make_shared<TableViewCell>();
  // Taken from the page's data, not from the cell built last, because the table may ask for rows
  // in any order. indexCell reads it, so it has to be set before the switch.
  lastCellType_ = row == 0 ? 0 : page_->contents[row - 1]->getContentType();
  switch (page_->contents[row]->getContentType()) {
    case 10000:
    case 10001: return pictureCell(row);
    case 301: return indexCell(row);
    // Every type not named above is laid out as text.
    default: return textCell(row);
  }
}

std::shared_ptr<TableViewCell> PageViewController::pictureCell(int row) {
  auto content = std::dynamic_pointer_cast<ScenePageImage>(page_->contents[row]);
  auto cell = std::make_shared<ContentsImageCell>();
  // The row's type number and its class are separate facts; if they disagree, the row gets an
  // empty cell.
  if (!content) return cell;
  const auto& view = cell->contentImage();
  if (auto image = content->getImage()) {
    Size size = content->getSize();
    view->setFrame(centred(size));
    auto file = content->getLocalCachePath();
    // The player reads from a file, so an animated picture without a cache path is shown as a
    // still one.
    if (content->isGifAnimate() && file) {
      playGif(*view, size, *file);
    } else {
      view->setImage(image);
    }
    return cell;
  }
  view->setTag(row);
  Size size = content->getSize();
  // With a known size, a transparent picture holds the place. It also lets heightForRowAtIndexPath
  // report the final height at once, because that method returns 0 for a view without an image.
  if (size.width != 0 && size.height != 0) {
    view->setFrame(centred(size));
    view->setImage(getImageWithSize(size));
  }
  // Set before the fetch starts, so that a picture arriving at once still reaches imageLoadedBy.
  view->setDelegate(this);
  if (auto url = content->getImageURL(); url && isRemote(*url))
    view->setImageWithURL(*url, preparedCacheFile(content->getLocalCachePath()), nullptr);
  // From here on this one cell serves the row, for both the cell and the height lookups.
  contentImages_[row] = cell;
  return cell;
}

std::shared_ptr<TableViewCell> PageViewController::indexCell(int row) {
  auto content = std::dynamic_pointer_cast<ScenePageIndex>(page_->contents[row]);
  auto cell = std::make_shared<ContentsIndexCell>();
  if (!content) return cell;
  cell->contentText()->setText(content->content);
  cell->contentText()->setFont(content->font);
  cell->subContentText()->setText(content->subContent);
  cell->subContentText()->setFont(content->subContentFont);
  auto url = content->getImageURL();
  if (url) {
    if (auto image = content->getImage()) {
      cell->picture()->setImage(image);
    } else if (isRemote(*url)) {
      cell->picture()->setImageWithURL(*url, nullptr);
      // Kept only while its picture has to be fetched; an entry with its picture at hand, or with
      // none, is built afresh each time.
      contentImages_[row] = cell;
    }
  }
  // The first entry after other rows opens a block of its own.
  bool opensBlock = row != 0 && lastCellType_ != 301;
  cell->setBackgrounds(opensBlock ? "catelog_first_cell_bg_normal.png" : "catelog_cell_bg_normal.png",
                       opensBlock ? "catelog_first_cell_bg_active.png" : "catelog_cell_bg_active.png");
  cell->setBackgroundColor(Color::clear());
  // Depends on the text and font set above, so it has to come after them.
  cell->subContentText()->fitHeightToText();
  // The wider margin applies as soon as there is a picture address, so the labels need not move
  // when the picture arrives.
  const double x = url ? 50 : 20;
  for (const auto& label : {cell->contentText(), cell->subContentText()}) {
    Rect f = label->frame();
    label->setFrame({x, f.y, f.width, f.height});
  }
  return cell;
}

std::shared_ptr<TableViewCell> PageViewController::textCell(int row) {
  auto content = std::dynamic_pointer_cast<ScenePageText>(page_->contents[row]);
  const int type = content ? content->contentType : 0;
  auto cell = std::make_shared<ContentsTextCell>(type);
  if (!content) return cell;
  const auto& label = cell->contentText();
  label->setText(content->content);
  label->setFont(content->font);
  // These two types bring their own padding and width. The width goes in before the height is
  // fitted, because it decides how the text wraps.
  if (type == 101 || type == 102) {
    Rect f = label->frame();
    label->setFrame({content->paddingLeft, content->paddingTop, content->getSize().width, f.height});
  }
  // Type 1 keeps the label height its cell was made with.
  if (type != 1) label->fitHeightToText();
  return cell;
}

std::optional<double> PageViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  const int row = indexPath.row;
  if (auto kept = contentImages_.find(row); kept != contentImages_.end()) {
    // A kept index cell fails this cast and falls through to the height from the page's data.
    if (auto picture = std::dynamic_pointer_cast<ContentsImageCell>(kept->second)) {
      // The height the picture is shown at (a 640-wide picture is shown at half size).
      const auto& view = picture->contentImage();
      // Without an image the row stays closed; a transparent placeholder counts as an image and
      // holds it open.
      return view->image() ? view->frame().height : 0;
    }
  }
  if (row < 0 || row >= static_cast<int>(page_->contents.size())) return 0;
  return page_->contents[row]->getSize().height;
}

void PageViewController::imageLoadedBy(UIHTTPImageView& imageView) {
  const auto& image = imageView.image();
  if (!image) return;
  Size full = image->size();
  // A 640 by 400 picture is shown at 320 by 200, while one 300 by 200 keeps its size.
  Size shown = full.width >= 640 ? Size{full.width / 2, full.height / 2} : full;
  imageView.setFrame(centred(shown));
  const auto& file = imageView.localFilename();
  if (file && SceneImageReference::isGif(file->filename().string())) {
    // The still frame gives way to a transparent picture of the same size, so it cannot show
    // behind the animation while the row keeps its height.
    imageView.setImage(getImageWithSize(shown));
    playGif(imageView, shown, *file);
  }
  // An empty update, as in UIKit, makes the table ask for its heights again without rebuilding the
  // cells.
  table_->beginUpdates();
  table_->endUpdates();
}

// Gives a blank picture: a new cairo image surface starts fully transparent. Sizes below 1 are
// raised to 1, so a zero size still yields a surface with a pixel.
std::shared_ptr<Image> PageViewController::getImageWithSize(Size size) {
  const int width = std::max(1, static_cast<int>(size.width));
  const int height = std::max(1, static_cast<int>(size.height));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  auto image = Image::fromSurface(surface, 1);
  // Gives up this function's own reference; the image must not depend on it from here on.
  cairo_surface_destroy(surface);
  return image;
}

void PageViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(page_->contents.size())) return;
  auto entry = std::dynamic_pointer_cast<ScenePageIndex>(page_->contents[indexPath.row]);
  // Only index entries lead anywhere; a tap on a picture or text row ends here.
  if (!entry) return;
  // The group is held weakly and may be gone, in which case the tap does nothing.
  if (auto group = group_.lock()) group->openGroup(entry->targetGroupNum, entry->targetGroupTitle);
}

void PageViewController::scrollViewWillBeginDragging(ScrollView&) {
  // Only pages marked for a hidden bar hide it when a drag begins; touchesEnded asks the group to
  // show it again on any page.
  if (!isNavigationBarHidden_) return;
  if (auto group = group_.lock()) group->hiddenNaviBar();
}

void PageViewController::touchesEnded(const Touch&) {
  if (auto group = group_.lock()) group->showNaviBar();
}

void PageViewController::doVote() {
  // Disabled before the request goes out, so a second tap cannot send another vote.
  voteButton_->setEnabled(false);
  getNewILikeCount(true);
  platform::UserDefaults::standard()->setBool(true, votedKey());
}

// Voting and asking for the count use the same method name; the vote parameter alone tells them
// apart.
void PageViewController::getNewILikeCount(bool vote) {
  HiRequest hi;
  hi.setMethod(kVoteMethod);
  const std::string uid = User::getInstance()->uid();
  hi.setParameterForKey("uid", uid);
  // Signed as the account when the store holds its secret: the server counts a vote only for
  // the account that sends it.
  if (!uid.empty() && uid != "0") {
    Rows rows = dao::getInstance()->selectFrom("user", {{"uid", uid}});
    // Signs only with a single matching row that has a non-empty secret; otherwise the request
    // goes out with the plain uid parameter.
    if (rows.size() == 1) {
      auto secret = rows.front().find("password");
      if (secret != rows.front().end() && !secret->second.empty()) {
        hi.setUid(uid);
        hi.setUsecret(secret->second);
      }
    }
  }
  hi.setParameterForKey("sceneId", page_->sceneID);
  hi.setParameterForKey("pageId", page_->pageID);
  if (vote) hi.setParameterForKey("vote", "doVote");
  // Everything the request carries has to be set by now, since url() is read from what this
  // builds.
  hi.makeURL();
  http::Callbacks callbacks;
  callbacks.owner = weak_from_this();
  // Only a request signed as the account can be refused for its sign-in.
  std::string signedWith = hi.hasUser() ? hi.usecret() : std::string();
  // Account and secret are captured as they were at sending, so a refusal is matched to the
  // account that signed, even if another has signed in since.
  callbacks.finished = [this, uid, signedWith](const http::Request&, const http::Response& response) {
    voteAnswered(response, uid, signedWith);
  };
  callbacks.failed = [this](const http::Request&, const http::Error&) { voteFailed(); };
  voteRequest_ = http::HttpClient::shared().get(http::Request(hi.url()), std::move(callbacks));
}

void PageViewController::voteAnswered(const http::Response& response, const std::string& uid,
                                      const std::string& usecret) {
  if (response.statusCode != 200) return voteFailed();
  Json packet = HiResponseGuarder::processResponsePacket(response);
  if (isFailurePacket(packet)) {
    // When this returns true the refusal has been dealt with as a sign-out, and no alert follows.
    // An unsigned request skips the test and goes straight to the alert.
    if (!usecret.empty() && ServerRefusal::signOutIfRefused(packet, uid, usecret)) return;
    auto alert = std::make_shared<AlertView>(failureMessage(packet), "", std::weak_ptr<AlertViewDelegate>{}, "知道了",
                                              std::vector<std::string>{});
    alert->show();
    return;
  }
  const Json* data = packetPayload(packet);
  // An answer without a count is no count: the panel stays as it was.
  if (!data || !data->is_object() || !data->contains("count")) return voteFailed();
  voteBG_->setHighlighted(true);
  setILikeCount(wholeCount(sceneNumber(*data, "count")));
}

// Only logs: no alert is shown, and the panel and button stay as they are.
void PageViewController::voteFailed() {
  platform::Analytics::shared().logError("-2002", "PageViewController requestFailed");
}

std::string PageViewController::groupedCount(long long count) {
  // Unsigned, since the lowest count has no positive counterpart.
  const auto magnitude = count < 0 ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
  std::string digits = std::to_string(magnitude);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left form whole groups of three: 1234567 gets them
    // before the 2 and the 5, giving 1,234,567. The test on i keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return count < 0 ? "-" + text : text;
}

void PageViewController::setILikeCount(long long count) {
  votePanel_->setHidden(false);
  voteButton_->setEnabled(false);
  voteBG_->setHighlighted(true);
  const std::string text = groupedCount(count);
  Rect f = votePanel_->frame();
  // The panel only grows: a short count keeps the width of the title, while a longer one widens
  // it.
  votePanel_->setFrame({f.x, f.y, std::max(f.width, panelWidthFor(text)), f.height});
  // The animation blocks hold the button itself rather than this page, so they can finish after
  // the page is gone.
  auto button = voteButton_;
  View::animate(0.5, [button] { button->setAlpha(0); }, [button, text](bool) {
    // Swapped while the button is invisible, between the two half-second fades, and set for the
    // disabled state because the button was disabled above.
    button->setTitle(text, ControlStateDisabled);
    View::animate(0.5, [button] { button->setAlpha(1); });
  });
}

}  // namespace tavemo
