#include "server/http/FrontEndLimits.h"

#include <algorithm>
#include <thread>

namespace tavemo::server {

namespace {

int cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

// Parsing and writing are quick: a few threads keep up with many cores' worth of handlers.
int FrontEndLimits::ioThreadCount() const { return ioThreads > 0 ? ioThreads : std::clamp(cores() / 4, 1, 4); }

// Handlers wait on the database as often as they compute: more of them than cores.
int FrontEndLimits::handlerThreadCount() const {
  return handlerThreads > 0 ? handlerThreads : std::clamp(cores() * 2, 4, 64);
}

}  // namespace tavemo::server
