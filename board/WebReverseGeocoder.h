#pragma once
// The web reverse geocoder: the server's "tavemo.geo.reverseGeocode" names the city and
// province of a coordinate. Answers reach the delegate on the main run loop, as the
// platform geocoder's do.

#include <memory>

#include "platform/device/ReverseGeocoder.h"
#include "platform/http/Call.h"

namespace tavemo {

class WebReverseGeocoder : public std::enable_shared_from_this<WebReverseGeocoder> {
 public:
  static constexpr const char* kMethod = "tavemo.geo.reverseGeocode";

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void webGeocoderDidFindPlacemark(WebReverseGeocoder& geocoder, const platform::device::Placemark& placemark) = 0;
    virtual void webGeocoderDidFail(WebReverseGeocoder& geocoder) = 0;
  };

  explicit WebReverseGeocoder(platform::device::LocationCoordinate coordinate) : coordinate_(coordinate) {}
  // Must be owned by a shared_ptr. A second start replaces the first.
  void start();
  void cancel() { call_.reset(); }

  std::weak_ptr<Delegate> delegate;

 private:
  void finished(const platform::http::Response& response);
  void failed();

  platform::device::LocationCoordinate coordinate_;
  platform::http::ScopedCall call_;
};

}  // namespace tavemo
