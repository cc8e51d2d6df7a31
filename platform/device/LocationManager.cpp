/*
 * Delivers simulated position fixes to delegates through the main run loop. Starting a manager
 * enters it in the environment's registry and posts a fix; setting a new position posts one for
 * each manager still updating. The position is looked up when the posted task runs, and
 * generation_ tells that task whether the run it belongs to is still going on. The mutex guards
 * the registry alone, not the managers' own fields.
 */
#include "platform/device/LocationManager.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/foundation/RunLoop.h"

namespace platform::device {

namespace {
// The accuracy a simulated fix claims: what was asked for, within what a phone manages.
constexpr double kBestAccuracy = 10;

struct Registry {
  std::mutex mutex;
  // Tells a position set to nothing, which means no fix, from one never set, which leaves the
  // choice to the environment variable.
  bool positionSet = false;
  std::optional<LocationCoordinate> position;
  std::optional<bool> servicesEnabled;
  // Weak, so that being listed does not keep a manager alive; expired entries are swept out when
  // the position changes or a manager stops.
  std::vector<std::weak_ptr<LocationManager>> updating;
};

// The environment's simulated position and the managers updating in it.
Registry& registry() { return *Environment::current().object<Registry>(); }

std::optional<LocationCoordinate> environmentPosition() {
  const char* v = std::getenv("TAVEMO_LOCATION");
  if (!v) return std::nullopt;
  return LocationCoordinate::parse(v);
}
}  // namespace

std::optional<LocationCoordinate> LocationManager::simulatedPosition() {
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (registry().positionSet) return registry().position;
  }
  return environmentPosition();
}

void LocationManager::setSimulatedPosition(std::optional<LocationCoordinate> position) {
  // An impossible coordinate counts as no position, and it still overrides the environment
  // variable.
  if (position && !position->isValid()) position.reset();
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().positionSet = true;
    registry().position = position;
  }
  // Called after the lock is released, because positionChanged takes the same mutex, which is not
  // recursive.
  positionChanged();
}

void LocationManager::resetSimulatedPosition() {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().positionSet = false;
  registry().position.reset();
}

bool LocationManager::locationServicesEnabled() {
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    if (registry().servicesEnabled) return *registry().servicesEnabled;
  }
  const char* v = std::getenv("TAVEMO_LOCATION_SERVICES");
  // Only the exact values "0" and "no" switch the services off; an unset variable leaves them on.
  return !(v && (std::string(v) == "0" || std::string(v) == "no"));
}

void LocationManager::setLocationServicesEnabled(std::optional<bool> enabled) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().servicesEnabled = enabled;
}

void LocationManager::positionChanged() {
  // Strong references are collected under the lock and used after it, so the managers stay alive
  // and no manager is called with the mutex held.
  std::vector<std::shared_ptr<LocationManager>> managers;
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto& list = registry().updating;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    for (const auto& w : list)
      if (auto m = w.lock()) managers.push_back(m);
  }
  for (const auto& m : managers)
    if (m->updating_) m->scheduleFix();
}

LocationManager::LocationManager() = default;

LocationManager::~LocationManager() = default;

void LocationManager::startUpdatingLocation() {
  if (updating_) return;
  updating_ = true;
  fixedThisRun_ = false;
  ++generation_;
  std::weak_ptr<LocationManager> weak = weak_from_this();
  if (!locationServicesEnabled()) {
    updating_ = false;
    std::uint64_t generation = generation_;
    // The refusal is posted like a fix, so the delegate is never called from inside
    // startUpdatingLocation. A later start raises generation_, and the old error is then dropped.
    RunLoop::main().post([weak, generation] {
      auto self = weak.lock();
      if (!self || self->generation_ != generation) return;
      if (auto d = self->delegate())
        d->locationManagerDidFailWithError(*self, {kLocationErrorDenied, "location services are switched off"});
    });
    return;
  }
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().updating.push_back(weak);
  }
  scheduleFix();
}

void LocationManager::stopUpdatingLocation() {
  if (!updating_) return;
  updating_ = false;
  // Makes fixes already posted for this run do nothing when their turn comes.
  ++generation_;
  std::lock_guard<std::mutex> lock(registry().mutex);
  auto& list = registry().updating;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const auto& w) {
                              auto m = w.lock();
                              return !m || m.get() == this;
                            }),
             list.end());
}

void LocationManager::scheduleFix() {
  std::weak_ptr<LocationManager> weak = weak_from_this();
  std::uint64_t generation = generation_;
  RunLoop::main().post([weak, generation] {
    if (auto self = weak.lock()) self->deliverFix(generation);
  });
}

void LocationManager::deliverFix(std::uint64_t generation) {
  if (!updating_ || generation != generation_) return;
  auto position = simulatedPosition();
  if (!position) return;  // nowhere to be found: keep waiting
  // Each start reports where it is; after that only a move is news.
  if (fixedThisRun_ && location_ && location_->coordinate == *position) return;
  fixedThisRun_ = true;
  auto keep = shared_from_this();
  Location fix{*position, std::max(kBestAccuracy, desiredAccuracy_), Clock::currentTime()};
  std::optional<Location> old = location_;
  // Stored before the call so that location() already gives the new fix inside the delegate, while
  // the previous one travels as a separate copy.
  location_ = fix;
  if (auto d = delegate()) d->locationManagerDidUpdateToLocation(*this, fix, old);
}

}  // namespace platform::device
