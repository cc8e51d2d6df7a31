/*
 * Turns a coordinate into a placemark by looking up the nearest city centre, with the answer
 * always given later on the main run loop. start posts a numbered query and answer carries it out,
 * ending in one delegate call for success or failure.
 */
#include "platform/device/ReverseGeocoder.h"

#include "platform/device/CityCentreTable.h"
#include "platform/foundation/RunLoop.h"

namespace platform::device {

std::map<std::string, std::string> Placemark::addressDictionary() const {
  return {{"Country", country}, {"CountryCode", countryCode}, {"State", province}, {"City", city}};
}

ReverseGeocoder::ReverseGeocoder(LocationCoordinate coordinate) : coordinate_(coordinate) {}

void ReverseGeocoder::start() {
  if (querying_) return;
  querying_ = true;
  std::uint64_t query = ++query_;
  std::weak_ptr<ReverseGeocoder> weak = weak_from_this();
  RunLoop::main().post([weak, query] {
    if (auto self = weak.lock()) self->answer(query);
  });
}

void ReverseGeocoder::cancel() {
  querying_ = false;
  // After start, cancel and start again the numbers are 1, 2 and 3, so the queued answer for 1 no
  // longer matches and is ignored.
  ++query_;
}

void ReverseGeocoder::answer(std::uint64_t query) {
  if (!querying_ || query != query_) return;
  // Cleared before the delegate is called, so that the delegate may start a new query from its
  // callback.
  querying_ = false;
  auto keep = shared_from_this();
  auto fail = [&](int code, std::string why) {
    if (auto d = delegate()) d->reverseGeocoderDidFailWithError(*this, {code, std::move(why)});
  };
  if (!coordinate_.isValid()) return fail(kGeocodeErrorBadCoordinate, "not a coordinate on the Earth");
  std::string error;
  auto table = CityCentreTable::shared(&error);
  if (!table) return fail(kGeocodeErrorNoTable, error);
  auto match = table->nearest(coordinate_, kMaximumDistanceKm);
  if (!match) return fail(kGeocodeErrorNoResult, "no city within reach");
  const auto& c = *match->centre;
  // The placemark keeps the coordinate that was asked for, not the centre's, and copies the names
  // because the match points into the table.
  placemark_ = Placemark{coordinate_, c.country, c.countryCode, c.province, c.city};
  if (auto d = delegate()) d->reverseGeocoderDidFindPlacemark(*this, *placemark_);
}

}  // namespace platform::device
