/*
 * Keeps the process-wide services in an instance that can be swapped, along with a table of shared
 * objects keyed by type. Lookups of the current environment go through an atomic pointer and fall
 * back to a default made on demand. The clock, folders and file system share one mutex; the object
 * table has a separate recursive one, so making an object may ask for another. Destruction drops
 * the shared objects first, while the run loop, notification centre and analytics still exist for
 * their destructors to use.
 */
#include "platform/foundation/Environment.h"

#include <atomic>

#include "platform/foundation/Analytics.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

Environment& defaultEnvironment() {
  // Never destroyed: posts and observations that arrive late at exit stay harmless.
  static Environment* environment = new Environment();
  return *environment;
}

std::mutex gInstallMutex;
// The owning reference; gCurrent only mirrors its address, so both must change together.
std::shared_ptr<Environment> gInstalled;        // guarded by gInstallMutex
std::atomic<Environment*> gCurrent{nullptr};  // gInstalled.get(), read without the lock

// Enough rounds for objects that make others while they are dropped, without looping forever.
constexpr int kMaxDropRounds = 16;

}  // namespace

// Delegates with placeholder folders and then clears them, which makes folders() work out the
// process's own on first use.
Environment::Environment() : Environment(AppFolders{}) { folders_.reset(); }

Environment::Environment(AppFolders folders, std::shared_ptr<Clock> clock, std::shared_ptr<FileSystem> fileSystem)
    : folders_(std::move(folders)),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      fileSystem_(fileSystem ? std::move(fileSystem) : FileSystem::real()),
      runLoop_(std::make_unique<RunLoop>()),
      notificationCenter_(std::make_unique<NotificationCenter>()),
      analytics_(std::make_unique<Analytics>()) {}

Environment::~Environment() { dropObjects(); }

Environment& Environment::current() {
  // Pairs with the release store in install(), so a thread that sees the new pointer also sees the
  // environment fully built.
  Environment* installed = gCurrent.load(std::memory_order_acquire);
  return installed ? *installed : defaultEnvironment();
}

std::shared_ptr<Environment> Environment::install(std::shared_ptr<Environment> environment) {
  std::lock_guard<std::mutex> lock(gInstallMutex);
  std::shared_ptr<Environment> previous = std::move(gInstalled);
  gInstalled = std::move(environment);
  gCurrent.store(gInstalled.get(), std::memory_order_release);
  // Handing the old environment back means its destructor, if this was the last reference, runs
  // after gInstallMutex is released.
  return previous;
}

std::shared_ptr<Clock> Environment::clock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clock_;
}

void Environment::setClock(std::shared_ptr<Clock> clock) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Null puts the system clock back, so clock() has one to return.
  clock_ = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

AppFolders Environment::folders() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!folders_) {
    // Reached only when no folders were given or set. It runs under the lock, so simultaneous
    // first callers share one result.
    folders_ = AppFolders::at(AppFolders::defaultRoot());
    folders_->create();
  }
  return *folders_;
}

void Environment::setFolders(const AppFolders& folders) {
  std::lock_guard<std::mutex> lock(mutex_);
  folders_ = folders;
}

std::shared_ptr<FileSystem> Environment::fileSystem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fileSystem_;
}

void Environment::setFileSystem(std::shared_ptr<FileSystem> fileSystem) {
  std::lock_guard<std::mutex> lock(mutex_);
  fileSystem_ = fileSystem ? std::move(fileSystem) : FileSystem::real();
}

RunLoop& Environment::runLoop() { return *runLoop_; }
NotificationCenter& Environment::notificationCenter() { return *notificationCenter_; }
Analytics& Environment::analytics() { return *analytics_; }

// The caller must hold objectsMutex_. A linear search suits the vector, which is kept in order of
// making for dropObjects().
std::shared_ptr<void> Environment::findLocked(std::type_index type) const {
  for (const auto& [key, value] : objects_)
    if (key == type) return value;
  return nullptr;
}

// Answers the displaced object instead of destroying it, so setObject() can release it after
// unlocking. A replacement keeps the old position in the order; null erases the entry, or does
// nothing if there is none.
std::shared_ptr<void> Environment::storeLocked(std::type_index type, std::shared_ptr<void> value) {
  for (auto it = objects_.begin(); it != objects_.end(); ++it) {
    if (it->first != type) continue;
    std::shared_ptr<void> old = std::move(it->second);
    if (value) it->second = std::move(value);
    else objects_.erase(it);
    return old;
  }
  if (value) objects_.emplace_back(type, std::move(value));
  return nullptr;
}

void Environment::dropObjects() {
  for (int round = 0; round < kMaxDropRounds; ++round) {
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> dropped;
    {
      std::lock_guard<std::recursive_mutex> lock(objectsMutex_);
      if (objects_.empty()) return;
      // Takes the whole table at once. A destructor that asks for an object now finds none or
      // makes a new one, which lands in the emptied table and is dropped in the next round.
      dropped.swap(objects_);
    }
    // Outside the lock: a destructor may ask the environment for something.
    while (!dropped.empty()) dropped.pop_back();
  }
}

}  // namespace platform
