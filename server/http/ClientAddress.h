#pragma once
// Who sent a request. A connection from one of the proxies the server is told to trust
// carries its client's address in X-Forwarded-For: the last address there is the one that
// proxy itself added (what came before it, anyone could have written). From anyone else
// the header is the client's own claim and is ignored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/HttpRequest.h"

namespace tavemo::server {

class ClientAddress {
 public:
  // Addresses that do not parse are left out; ServerSettings refuses them before this.
  explicit ClientAddress(const std::vector<std::string>& trustedProxies);

  bool isTrustedProxy(const std::string& peerAddress) const;
  // The client's address of a request that came in on a connection from `peerAddress`:
  // the forwarded one from a trusted proxy (when it is an address), else the peer's.
  std::string of(const std::string& peerAddress, const HttpRequest& request) const;

  // The address in its usual text form ("::1", "10.0.0.1"), or nothing when it is none.
  static std::optional<std::string> normalized(std::string_view address);

 private:
  std::vector<std::string> proxies_;
};

}  // namespace tavemo::server
