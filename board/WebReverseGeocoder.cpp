/*
 * Sends a coordinate to the server and turns the answer into a Placemark for the delegate. The
 * callbacks hold the geocoder weakly, and an unusable answer takes the same path as a failed
 * request, so the delegate sees a single kind of failure.
 */
#include "board/WebReverseGeocoder.h"

#include <cstdio>

#include "common/Json.h"
#include "net/HiRequest.h"
#include "platform/http/HttpClient.h"

namespace tavemo {

namespace {
std::string degrees(double value) {
  char text[32];
  // Fixed notation with six decimals: 39.9 becomes "39.900000", never an exponent form.
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}
}  // namespace

void WebReverseGeocoder::start() {
  HiRequest request;
  request.setMethod(kMethod);
  request.setParameterForKey("latitude", degrees(coordinate_.latitude));
  request.setParameterForKey("longitude", degrees(coordinate_.longitude));
  request.makeURL();
  std::weak_ptr<WebReverseGeocoder> self = weak_from_this();
  platform::http::Callbacks callbacks;
  callbacks.owner = self;
  callbacks.finished = [self](const platform::http::Request&, const platform::http::Response& response) {
    if (auto geocoder = self.lock()) geocoder->finished(response);
  };
  callbacks.failed = [self](const platform::http::Request&, const platform::http::Error&) {
    if (auto geocoder = self.lock()) geocoder->failed();
  };
  call_ = platform::http::HttpClient::shared().get(platform::http::Request(request.url()), std::move(callbacks));
}

void WebReverseGeocoder::finished(const platform::http::Response& response) {
  std::optional<Json> packet = response.statusCode == 200 ? parseJson(response.body) : std::nullopt;
  // `data` points into `packet`, so `packet` must stay alive until the fields are copied below.
  const Json* data = packet && stringForKey(*packet, "status") != "failure" ? objectForKeyNotNull(*packet, "data") : nullptr;
  // The city is the one required field; an empty province or country still counts as a found
  // place.
  if (!data || !data->is_object() || stringForKey(*data, "City").empty()) return failed();
  platform::device::Placemark placemark;
  // This is the coordinate that was asked about; none is read from the answer.
  placemark.coordinate = coordinate_;
  placemark.city = stringForKey(*data, "City");
  placemark.province = stringForKey(*data, "State");
  placemark.country = stringForKey(*data, "Country");
  placemark.countryCode = stringForKey(*data, "CountryCode");
  if (auto target = delegate.lock()) target->webGeocoderDidFindPlacemark(*this, placemark);
}

void WebReverseGeocoder::failed() {
  if (auto target = delegate.lock()) target->webGeocoderDidFail(*this);
}

}  // namespace tavemo
