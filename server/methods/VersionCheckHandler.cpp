// "tavemo.kx.vercom": offers the current version to a client that reports an older one.

#include <optional>
#include <vector>

#include "common/TextConventions.h"
#include "server/methods/MethodHandlers.h"
#include "server/methods/Packet.h"

namespace tavemo::server {

namespace {

// "1.2.10" → {1, 2, 10}; nothing unless it is numbers joined by dots.
std::optional<std::vector<std::int64_t>> versionNumbers(const std::string& text) {
  // One bad part rejects the whole text, so a caller gets either every number or nothing and
  // cannot compare half a version.
  std::vector<std::int64_t> numbers;
  for (const std::string& part : split(text, ".")) {
    // With nine digits at most, the largest part is 999999999, far inside 64 bits.
    if (part.empty() || part.size() > 9) return std::nullopt;
    // Signs and spaces are refused here, which is what lets the parsed value below be dereferenced
    // without a check.
    for (char c : part)
      if (c < '0' || c > '9') return std::nullopt;
    numbers.push_back(*parseInteger(part));
  }
  return numbers;
}

// Missing trailing parts count as 0, so "1.2" equals "1.2.0".
bool isOlder(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    // Parts compare as numbers, so 1.9 is older than 1.10, which a text comparison would get
    // wrong.
    std::int64_t x = i < a.size() ? a[i] : 0;
    std::int64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y;
  }
  return false;
}

}  // namespace

void handleVersionCheck(const RequestContext& context, Json& packet) {
  const std::string& current = context.update.currentVersion;
  std::string reported = context.request.parameter("appVersion");
  auto client = versionNumbers(reported);
  if (!client) {
    packet = failurePacket(reported.empty() ? "缺少版本号" : "版本号格式错误");
    return;
  }
  // If the configured version cannot be parsed, the answer still succeeds and names it, but makes
  // no offer.
  auto server = versionNumbers(current);
  Json data = Json::object();
  data["version"] = current;
  packet = successPacket(std::move(data));
  if (server && isOlder(*client, *server)) {
    packet["msg"] = context.update.message;
    packet["msg_type"] = "2";
    packet["msg_link"] = context.update.link.empty() ? context.baseUrl + "/kx/update" : context.update.link;
  }
}

}  // namespace tavemo::server
