/*
 * Finds the address a request is attributed to. The configured proxies and the connection's peer
 * go through the same parse and rewrite, so two spellings of one address compare equal as plain
 * text.
 */
#include "server/http/ClientAddress.h"

#include <arpa/inet.h>

#include <algorithm>

#include "common/TextConventions.h"

namespace tavemo::server {

ClientAddress::ClientAddress(const std::vector<std::string>& trustedProxies) {
  for (const std::string& proxy : trustedProxies)
    if (auto address = normalized(proxy)) proxies_.push_back(*address);
}

std::optional<std::string> ClientAddress::normalized(std::string_view text) {
  const std::string address = trim(text);
  unsigned char bytes[sizeof(in6_addr)];
  char written[INET6_ADDRSTRLEN];
  // IPv4 is tried before IPv6, and what comes back is the text inet_ntop writes, not the text that
  // was given. That makes the string comparison in isTrustedProxy valid.
  for (int family : {AF_INET, AF_INET6})
    if (::inet_pton(family, address.c_str(), bytes) == 1 && ::inet_ntop(family, bytes, written, sizeof written))
      return std::string(written);
  return std::nullopt;
}

bool ClientAddress::isTrustedProxy(const std::string& peerAddress) const {
  if (proxies_.empty()) return false;
  auto address = normalized(peerAddress);
  return address && std::find(proxies_.begin(), proxies_.end(), *address) != proxies_.end();
}

std::string ClientAddress::of(const std::string& peerAddress, const HttpRequest& request) const {
  if (!isTrustedProxy(peerAddress)) return peerAddress;
  // The last field's last entry: a proxy adds its own field or appends to the last one.
  const std::string forwarded = request.lastHeader("X-Forwarded-For");
  // For "a, b" the part after the comma is " b", trimmed in normalized. An entry that does not
  // parse leaves the peer's own address as the answer.
  auto comma = forwarded.rfind(',');
  auto lastHop = normalized(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1));
  return lastHop.value_or(peerAddress);
}

}  // namespace tavemo::server
