// "tavemo.geo.reverseGeocode": the city of a coordinate, the nearest city centre of the
// city table within reach. Parameters "latitude" and "longitude" in decimal degrees; the
// answer's "City" and "State" are the names the place pickers use.

#include <charconv>
#include <cmath>

#include "server/catalog/ServerContent.h"
#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"

namespace tavemo::server {

namespace {

// Farther than this from every centre is not a place of the region.
constexpr double kReachKm = 300;

std::optional<double> degrees(const std::string& text, double limit) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      std::fabs(value) > limit)
    return std::nullopt;
  return value;
}

}  // namespace

void handleReverseGeocode(const RequestContext& context, Json& packet) {
  auto latitude = degrees(context.request.parameter("latitude"), 90);
  auto longitude = degrees(context.request.parameter("longitude"), 180);
  if (!latitude || !longitude) {
    packet = failurePacket("坐标格式错误");
    return;
  }
  auto nearest = context.content->cities.nearest(*latitude, *longitude);
  if (!nearest || nearest->kilometres > kReachKm) {
    packet = failurePacket("未找到该位置所在的城市");
    return;
  }
  packet = successPacket({{"City", nearest->city->name},
                          {"State", nearest->city->province},
                          {"Country", "中国"},
                          {"CountryCode", "CN"},
                          {"distanceKm", std::to_string(static_cast<int>(std::lround(nearest->kilometres)))}});
}

}  // namespace tavemo::server
