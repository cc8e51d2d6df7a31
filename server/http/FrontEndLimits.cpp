#include "server/http/FrontEndLimits.h"

#include <algorithm>
#include <thread>

namespace tavemo::server {

namespace {

int cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

// Measured with tavemo-server-load on 15 cores: more threads than these cost more in handing
// work between them than they add. Parsing and writing are quick; a quarter of the cores
// keep up with the handlers.
int FrontEndLimits::ioThreadCount() const { return ioThreads > 0 ? ioThreads : std::clamp((cores() + 3) / 4, 1, 8); }

// Half the cores: enough to overlap the database's waits, few enough that they stay busy.
int FrontEndLimits::handlerThreadCount() const {
  return handlerThreads > 0 ? handlerThreads : std::clamp(cores() / 2, 4, 32);
}

}  // namespace tavemo::server
