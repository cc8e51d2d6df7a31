#pragma once
// Client of the food advice service: the advice list of a category for a set of people, its
// further pages, the food search, and the food icons and pictures in the "foodPics" cache.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/User.h"
#include "foods/SuperMarketDelegate.h"
#include "platform/http/Call.h"
#include "platform/http/RequestQueue.h"
#include "platform/ui/controllers/AlertView.h"

namespace tavemo {

// The "networkError" alert the food and recipe screens show for a failed request.
void showNetworkErrorAlert();

class SuperMarket : public std::enable_shared_from_this<SuperMarket>, public platform::ui::AlertViewDelegate {
 public:
  static std::shared_ptr<SuperMarket> create();

  void setDelegate(std::weak_ptr<SuperMarketDelegate> delegate) { delegate_ = std::move(delegate); }
  void setIconDownloadDelegate(std::weak_ptr<SuperMarketIconDownloadDelegate> delegate) {
    iconDownloadDelegate_ = std::move(delegate);
  }

  int cid() const { return cid_; }
  const std::string& userInfoParameters() const { return userInfoParameters_; }
  const std::string& msgLink() const { return msgLink_; }
  // The last list or search request sent.
  const std::shared_ptr<platform::http::Call>& requestInFlight() const { return request_; }

  // Sets the category and describes the people: per person "cid,tizhi[,diseases]", joined by ".".
  void setCIDAndUserInfo(int cid, const std::vector<PersonInfo>& people);
  static std::string peopleDescription(int cid, const std::vector<PersonInfo>& people);

  // Nothing without a category or people.
  void start();
  void startForPage(int page);
  void startSearchWithKeyword(const std::string& keyword);

  // The icon of a food for a table row: downloaded unless the cache holds it already.
  void getIconForIndexPath(platform::ui::IndexPath indexPath, const std::string& itemId);
  // The large picture of a food, announced with "loadedItemPic" once it is in the cache.
  void getPicForItemID(const std::string& itemId);

  // The shared picture cache folder, documents/foodPics.
  static std::filesystem::path picturesFolder();
  // The cached icon or picture file of a food; nothing for an unsafe id.
  static std::optional<std::filesystem::path> iconPath(const std::string& itemId);
  static std::optional<std::filesystem::path> picturePath(const std::string& itemId);
  // A cached file is used only when it is larger than 1000 bytes.
  static bool isFreshPicture(const std::filesystem::path& file);

  static constexpr const char* kLoadedItemPic = "loadedItemPic";

  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) override;

 private:
  enum class Finish { Icon, Picture };
  SuperMarket() = default;
  void send(const std::string& method, std::vector<std::pair<std::string, std::string>> parameters, bool cacheable);
  void handleAnswer(const platform::http::Response& response);
  void handleFailure(const platform::http::Error& error);
  void loadImg(const std::filesystem::path& folder, const std::string& url, const std::string& url2x,
               const std::string& filename, platform::ui::IndexPath indexPath, Finish finish,
               const std::string& notificationName);

  std::weak_ptr<SuperMarketDelegate> delegate_;
  std::weak_ptr<SuperMarketIconDownloadDelegate> iconDownloadDelegate_;
  int cid_ = 0;
  std::string userInfoParameters_;
  std::shared_ptr<platform::http::RequestQueue> queue_;
  std::string msgLink_;
  std::shared_ptr<platform::http::Call> request_;
  std::shared_ptr<platform::ui::AlertView> offer_;
};

}  // namespace tavemo
