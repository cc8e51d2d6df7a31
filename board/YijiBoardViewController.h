#pragma once
// The board strip: 320 × 170, one page per person (the user first, then the family members
// in the family list's order), page dots, and a background picture that follows the solar
// term. The user's page may take its city from the device's location.

#include <map>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/User.h"
#include "board/Date.h"
#include "board/WebReverseGeocoder.h"
#include "board/YijiSinglePersonViewController.h"
#include "platform/device/LocationManager.h"
#include "platform/device/ReverseGeocoder.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/ScrollView.h"

namespace tavemo {

class YijiBoardViewController : public platform::ui::ViewController,
                                public platform::ui::ScrollViewDelegate,
                                public platform::device::LocationManagerDelegate,
                                public platform::device::ReverseGeocoderDelegate,
                                public WebReverseGeocoder::Delegate,
                                public JieqiPicDownloaderDelegate {
 public:
  static constexpr double kWidth = 320;
  static constexpr double kHeight = 170;
  static constexpr double kLocationTimeoutSeconds = 60;
  static constexpr double kBackgroundFadeSeconds = 3.0;
  // The paged strip, found by this tag among the shelf's scroll views below it.
  static constexpr int kStripTag = 880;

  YijiBoardViewController();
  ~YijiBoardViewController() override;

  void loadView() override;
  void viewDidLoad() override;

  // Virtual so the application object's callers can be observed in tests.
  virtual void reloadYiJiBoardData();
  void setupYiJiBoardBackgroundImg();
  void didDownloadPicForJieqiID(const std::string& jieqiID) override;

  void processUserYijiBoardWithLocation();
  void stopUpdatingLocation(const std::string& reason);
  void sendUserYijiBoardRequestWithCity(const std::string& city, const std::string& province);

  void locationManagerDidUpdateToLocation(platform::device::LocationManager& manager,
                                          const platform::device::Location& newLocation,
                                          const std::optional<platform::device::Location>& oldLocation) override;
  void locationManagerDidFailWithError(platform::device::LocationManager& manager,
                                       const platform::device::LocationError& error) override;
  void webGeocoderDidFindPlacemark(WebReverseGeocoder& geocoder, const platform::device::Placemark& placemark) override;
  void webGeocoderDidFail(WebReverseGeocoder& geocoder) override;
  void reverseGeocoderDidFindPlacemark(platform::device::ReverseGeocoder& geocoder,
                                       const platform::device::Placemark& placemark) override;
  void reverseGeocoderDidFailWithError(platform::device::ReverseGeocoder& geocoder,
                                       const platform::device::GeocodeError& error) override;

  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

  std::shared_ptr<platform::ui::ImageView> yijiBoardImage;
  std::shared_ptr<platform::ui::View> yijiBoardPageControl;
  std::shared_ptr<platform::ui::ScrollView> yijiBoardScrollView;
  std::vector<std::shared_ptr<YijiSinglePersonViewController>> allPersonsYijiSingleView;
  // Keyed by whether the page is the user's, then the uid or rid: the two count apart, so
  // one id can be both.
  using PageKey = std::pair<bool, std::string>;
  std::map<PageKey, std::shared_ptr<YijiSinglePersonViewController>> allLoadedYiJiSingleView;
  int currentPage = -1;
  std::shared_ptr<User> user;
  std::shared_ptr<platform::device::LocationManager> locationManager;
  std::shared_ptr<platform::device::ReverseGeocoder> geoCoder;
  std::shared_ptr<WebReverseGeocoder> webGeoCoder;
  std::optional<platform::device::Location> latestLocation;
  std::shared_ptr<Date> date;

  // The picture file now behind the pages (for tests and the tour).
  const std::string& backgroundFile() const { return backgroundFile_; }

 private:
  std::shared_ptr<YijiSinglePersonViewController> pageFor(const PageKey& key);
  void showPageDots();
  void cancelTimeout();
  void placemarkFound(const platform::device::Placemark& placemark);

  std::optional<platform::RunLoop::CallId> timeout_;
  std::string backgroundFile_;
};

}  // namespace tavemo
