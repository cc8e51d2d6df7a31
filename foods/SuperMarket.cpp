/*
 * Sends list, page and search requests to the food service and hands the answers to a delegate,
 * and downloads food pictures into a shared folder through a separate queue. setCIDAndUserInfo
 * comes first, since the requests reuse the category and the people string it stores. List answers
 * go through handleAnswer, which shows any message from the server before it reports data or an
 * error. Icons report to their own delegate by index path, while large pictures are announced
 * through the notification center.
 */
#include "foods/SuperMarket.h"

#include <system_error>

#include "common/TextConventions.h"
#include "net/HiRequest.h"
#include "net/HiResponseGuarder.h"
#include "net/ResponsePacket.h"
#include "net/Settings.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ResponseCache.h"
#include "platform/ui/controllers/Application.h"

namespace tavemo {

namespace fs = std::filesystem;
using platform::ui::IndexPath;
namespace http = platform::http;

// Objects must be held by a shared_ptr, since requests and the offer alert refer back through
// weak_from_this.
std::shared_ptr<SuperMarket> SuperMarket::create() {
  auto market = std::shared_ptr<SuperMarket>(new SuperMarket());
  market->queue_ = http::RequestQueue::create(4);
  return market;
}

// For cid 3, one person with tizhi "a" and diseases "b" and another with only tizhi "c" give
// "3,a,b.3,c". A missing tizhi leaves its place empty, as in "3,,b", so diseases stay in third
// position. No people give an empty string, which start uses as its test.
std::string SuperMarket::peopleDescription(int cid, const std::vector<PersonInfo>& people) {
  std::string text;
  for (const auto& person : people) {
    if (!text.empty()) text += ".";
    text += std::to_string(cid) + ",";
    auto tizhi = person.find("tizhi");
    if (tizhi != person.end()) text += tizhi->second;
    auto diseases = person.find("diseases");
    if (diseases != person.end() && !diseases->second.empty()) text += "," + diseases->second;
  }
  return text;
}

// The description is built once here, so later changes to the people take effect only after
// another call.
void SuperMarket::setCIDAndUserInfo(int cid, const std::vector<PersonInfo>& people) {
  cid_ = cid;
  userInfoParameters_ = peopleDescription(cid, people);
}

void SuperMarket::start() {
  if (cid_ == 0 || userInfoParameters_.empty()) return;
  send("tavemo.food.getAdvices", {{"cid", std::to_string(cid_)}, {"userinfo", userInfoParameters_}}, true);
}

// Sends the stored category and people without start's check, so set them beforehand.
void SuperMarket::startForPage(int page) {
  send("tavemo.food.moreAdvices",
       {{"cid", std::to_string(cid_)}, {"userinfo", userInfoParameters_}, {"page", std::to_string(page)}}, true);
}

// The category parameter is "0" whatever cid_ holds, though the people string still carries the
// cid it was built with. Unlike the list requests, the URL comes from makeURL.
void SuperMarket::startSearchWithKeyword(const std::string& keyword) {
  send("tavemo.foodsearch.getbyword", {{"cid", "0"}, {"userinfo", userInfoParameters_}, {"keyword", keyword}}, false);
}

void SuperMarket::send(const std::string& method, std::vector<std::pair<std::string, std::string>> parameters,
                       bool cacheable) {
  HiRequest hi;
  hi.setMethod(method);
  for (auto& [key, value] : parameters) hi.setParameterForKey(key, value);
  // Has to come after the parameters are set and before hi.url() is read.
  cacheable ? hi.makeCacheableURL() : hi.makeURL();

  http::Request request(hi.url());
  request.cachePolicy = http::CachePolicy::StoredElseLoad;
  std::weak_ptr<SuperMarket> weak = weak_from_this();
  http::Callbacks callbacks;
  callbacks.owner = weak;
  callbacks.finished = [this](const http::Request&, const http::Response& response) { handleAnswer(response); };
  callbacks.failed = [this](const http::Request&, const http::Error& error) { handleFailure(error); };
  // The earlier request still completes; only the newest is kept.
  request_ = http::HttpClient::shared().get(std::move(request), std::move(callbacks));
}

void SuperMarket::handleAnswer(const http::Response& response) {
  // Keep this object alive through delegate calls that may release its owner.
  auto self = shared_from_this();
  Json packet = HiResponseGuarder::processResponsePacket(response);
  ServerMessage message = serverMessageOf(packet);
  // A server message is independent of the outcome: the alert is shown whether the packet then
  // counts as a success or not.
  if (message.type == ServerMessage::Type::Notice) {
    auto alert = std::make_shared<platform::ui::AlertView>(message.text, "", std::weak_ptr<platform::ui::AlertViewDelegate>(),
                                                           "我知道了", std::vector<std::string>{});
    alert->show();
  } else if (message.type == ServerMessage::Type::Offer) {
    // Stored before the alert is shown, because the button handler reads it.
    msgLink_ = message.link;
    // No cancel title is passed, so the buttons are those in the list: index 0 accepts and index 1
    // declines. Keeping the alert in offer_ lets the handler recognise it.
    offer_ = std::make_shared<platform::ui::AlertView>(message.text, "", weak_from_this(), std::nullopt,
                                                       std::vector<std::string>{"是", "取消"});
    offer_->show();
  }
  if (isSuccessPacket(packet)) {
    // Stands in for absent or null data, so the delegate is still called on success. It is static
    // because the delegate gets a reference; real data points into the local packet and must be
    // copied if it is to outlast the call.
    static const Json kNone;
    const Json* data = objectForKeyNotNull(packet, "data");
    if (auto d = delegate_.lock()) d->supermarketReceiveListData(data ? *data : kNone);
    return;
  }
  // A failed answer may have come from a stale stored one: forget them all.
  http::ResponseCache::shared()->removeAll();
  if (auto d = delegate_.lock()) d->supermarketConnectionError(nullptr);
}

// A transport failure brought no answer, so the stored responses are left alone, unlike in
// handleAnswer.
void SuperMarket::handleFailure(const http::Error& error) {
  auto self = shared_from_this();
  if (auto d = delegate_.lock()) d->supermarketConnectionError(&error);
}

// Acts only on the current offer. Either button ends it, but only index 0 with a non-empty link
// opens anything.
void SuperMarket::alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) {
  if (&alertView != offer_.get()) return;
  if (buttonIndex == 0 && !msgLink_.empty()) platform::ui::Application::shared().openURL(msgLink_);
  offer_.reset();
}

fs::path SuperMarket::picturesFolder() { return platform::AppFolders::current().documents / "foodPics"; }

// The id becomes part of a file name, so one that isPlainId refuses gets no path.
std::optional<fs::path> SuperMarket::iconPath(const std::string& itemId) {
  if (!isPlainId(itemId)) return std::nullopt;
  return picturesFolder() / (itemId + "_60.jpg");
}

std::optional<fs::path> SuperMarket::picturePath(const std::string& itemId) {
  if (!isPlainId(itemId)) return std::nullopt;
  return picturesFolder() / (itemId + "_320.jpg");
}

// Exactly 1000 bytes is still refused; 1001 passes. The error_code overloads turn a missing or
// unreadable file into false instead of an exception.
bool SuperMarket::isFreshPicture(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  auto size = fs::file_size(file, ec);
  return !ec && size > 1000;
}

void SuperMarket::getIconForIndexPath(IndexPath indexPath, const std::string& itemId) {
  if (!isPlainId(itemId)) {
    if (auto d = iconDownloadDelegate_.lock()) d->supermarketDownloadIconWentWrong(indexPath);
    return;
  }
  const std::string host = Settings::current().imageHost;
  loadImg(picturesFolder(), host + "/mobile/60/" + itemId + "_60.jpg", host + "/mobile/120/" + itemId + "_60@2x.jpg",
          itemId + "_60.jpg", indexPath, Finish::Icon, "");
}

void SuperMarket::getPicForItemID(const std::string& itemId) {
  if (!isPlainId(itemId)) return;
  const std::string host = Settings::current().imageHost;
  // A large picture belongs to no table row, so the index path is only a filler that travels along
  // in the notification's user info; "filepath" tells which picture came.
  loadImg(picturesFolder(), host + "/mobile/320/" + itemId + "_320.jpg",
          host + "/mobile/640/" + itemId + "_320@2x.jpg", itemId + "_320.jpg", IndexPath{1, 1}, Finish::Picture,
          kLoadedItemPic);
}

// A fresh file ends the call early: a picture is announced at once, but an icon, having no
// notification name, returns without a delegate call. Icon callers therefore check the cache
// first, as SupermarketCell::showItem does.
void SuperMarket::loadImg(const fs::path& folder, const std::string& url, const std::string& url2x,
                          const std::string& filename, IndexPath indexPath, Finish finish,
                          const std::string& notificationName) {
  if (!queue_) queue_ = http::RequestQueue::create(4);
  const fs::path file = folder / filename;
  platform::UserInfo userInfo{{"indexPath", indexPath}, {"filepath", file.string()}};
  // Both densities are stored under the plain name: one file per food and kind.
  const bool doubleDensity = platform::DeviceInfo::current().screenScale == 2;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (isFreshPicture(file)) {
    if (!notificationName.empty()) platform::NotificationCenter::defaultCenter().post(notificationName, {}, userInfo);
    return;
  }
  http::Request request(doubleDensity ? url2x : url, http::BodyKind::Picture);
  request.downloadPath = file;
  // Travels with the request so that the finished callback can post the same details as the early
  // return above.
  request.userInfo = userInfo;
  http::Callbacks callbacks;
  callbacks.owner = weak_from_this();
  callbacks.finished = [this, finish, indexPath](const http::Request& done, const http::Response& response) {
    // Only a whole HTTP 200 body is renamed into place; anything else leaves no file.
    std::error_code missing;
    // An answer with another status can land here as well as in failed, so success needs both the
    // status and the file. A failed icon is reported; a failed picture is passed over silently.
    bool ok = response.statusCode == 200 && fs::exists(done.downloadPath, missing);
    if (finish == Finish::Icon) {
      if (auto d = iconDownloadDelegate_.lock())
        ok ? d->supermarketDownloadIconDone(indexPath) : d->supermarketDownloadIconWentWrong(indexPath);
    } else if (ok) {
      platform::NotificationCenter::defaultCenter().post(kLoadedItemPic, {}, done.userInfo);
    }
  };
  callbacks.failed = [this, finish, indexPath](const http::Request&, const http::Error&) {
    if (finish != Finish::Icon) return;
    if (auto d = iconDownloadDelegate_.lock()) d->supermarketDownloadIconWentWrong(indexPath);
  };
  queue_->addRequest(std::move(request), std::move(callbacks));
  queue_->go();
}

}  // namespace tavemo

namespace tavemo {

// Passes no delegate, as its single button only dismisses it.
void showNetworkErrorAlert() {
  auto alert = std::make_shared<platform::ui::AlertView>(
      platform::localizedString("networkError"), "", std::weak_ptr<platform::ui::AlertViewDelegate>(),
      platform::localizedString("cancelButtonTitle.iSee"), std::vector<std::string>{});
  alert->show();
}

}  // namespace tavemo
