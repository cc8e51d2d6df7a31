#pragma once
// Turns a coordinate into a place: the nearest city centre of the table (CityCentreTable)
// within kMaximumDistanceKm. The answer comes on the main run loop, never inside start(), for a
// geocoder held by a std::shared_ptr (make_shared).
// Names are the short forms of the region lists ("广东", "广州").

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/Location.h"

namespace platform::device {

class ReverseGeocoder;

struct Placemark {
  LocationCoordinate coordinate;
  std::string country;
  std::string countryCode;
  std::string province;  // the address entry "State"
  std::string city;      // the address entry "City"
  // "Country", "CountryCode", "State" and "City".
  std::map<std::string, std::string> addressDictionary() const;
};

enum GeocodeErrorCode { kGeocodeErrorNoResult = 1, kGeocodeErrorBadCoordinate = 2, kGeocodeErrorNoTable = 3 };

struct GeocodeError {
  int code = kGeocodeErrorNoResult;
  std::string description;
};

class ReverseGeocoderDelegate {
 public:
  virtual ~ReverseGeocoderDelegate() = default;
  virtual void reverseGeocoderDidFindPlacemark(ReverseGeocoder& geocoder, const Placemark& placemark) {}
  virtual void reverseGeocoderDidFailWithError(ReverseGeocoder& geocoder, const GeocodeError& error) {}
};

class ReverseGeocoder : public std::enable_shared_from_this<ReverseGeocoder> {
 public:
  // Further from every centre than this, a place is not named after any of them.
  static constexpr double kMaximumDistanceKm = 200;

  explicit ReverseGeocoder(LocationCoordinate coordinate);

  const LocationCoordinate& coordinate() const { return coordinate_; }
  // Not retained.
  void setDelegate(std::weak_ptr<ReverseGeocoderDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ReverseGeocoderDelegate> delegate() const { return delegate_.lock(); }

  void start();
  // The answer on its way is dropped.
  void cancel();
  bool isQuerying() const { return querying_; }
  const std::optional<Placemark>& placemark() const { return placemark_; }

 private:
  void answer(std::uint64_t query);

  LocationCoordinate coordinate_;
  std::weak_ptr<ReverseGeocoderDelegate> delegate_;
  bool querying_ = false;
  std::uint64_t query_ = 0;
  std::optional<Placemark> placemark_;
};

}  // namespace platform::device
