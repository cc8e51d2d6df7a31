#include "platform/foundation/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <mutex>

namespace platform {

namespace {
std::mutex gReachabilityMutex;
std::optional<bool> gOverride;

bool probe() {
  struct ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool up = false;
  for (auto* it = list; it && !up; it = it->ifa_next) {
    if (!it->ifa_addr) continue;
    int family = it->ifa_addr->sa_family;
    unsigned flags = it->ifa_flags;
    up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
         !(flags & IFF_LOOPBACK);
  }
  ::freeifaddrs(list);
  return up;
}
}  // namespace

bool Reachability::isWiFiAvailable() {
  {
    std::lock_guard<std::mutex> lock(gReachabilityMutex);
    if (gOverride) return *gOverride;
  }
  return probe();
}

void Reachability::setWiFiAvailableOverride(std::optional<bool> available) {
  std::lock_guard<std::mutex> lock(gReachabilityMutex);
  gOverride = available;
}

}  // namespace platform
