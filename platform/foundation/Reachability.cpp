/*
 * Answers whether a network link is up by walking the system's interface list, unless the current
 * environment holds an override. Both are consulted anew on each call and no result is kept.
 */
#include "platform/foundation/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <mutex>

#include "platform/foundation/Environment.h"

namespace platform {

namespace {
// The environment's override of the probe (tests).
struct ReachabilityOverride {
  std::mutex mutex;
  std::optional<bool> available;
};

bool probe() {
  struct ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool up = false;
  for (auto* it = list; it && !up; it = it->ifa_next) {
    if (!it->ifa_addr) continue;
    int family = it->ifa_addr->sa_family;
    unsigned flags = it->ifa_flags;
    // A running eth0 with an IPv4 address counts and ends the walk; lo fails the loopback test,
    // and an interface without an IP address has no entry of a matching family.
    up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
         !(flags & IFF_LOOPBACK);
  }
  ::freeifaddrs(list);
  return up;
}
}  // namespace

bool Reachability::isWiFiAvailable() {
  if (auto found = Environment::current().find<ReachabilityOverride>()) {
    std::lock_guard<std::mutex> lock(found->mutex);
    if (found->available) return *found->available;
  }
  return probe();
}

// An empty optional clears the override, so the next query probes again.
void Reachability::setWiFiAvailableOverride(std::optional<bool> available) {
  auto slot = Environment::current().object<ReachabilityOverride>();
  std::lock_guard<std::mutex> lock(slot->mutex);
  slot->available = available;
}

}  // namespace platform
