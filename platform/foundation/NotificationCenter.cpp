/*
 * Delivers named notifications on the posting thread and lets an observer unsubscribe by dropping
 * its handle. Each subscription is an entry shared between the centre's table and that handle,
 * with a pointer back to the centre that is cleared when the centre is destroyed. Posting copies
 * the matching entries under the mutex and calls the handlers after unlocking, so a handler may
 * itself post, add or remove observers.
 */
#include "platform/foundation/NotificationCenter.h"

#include <atomic>

#include "platform/foundation/Environment.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {
// The list of posted names is a test aid; it must not grow without end in a long run.
constexpr std::size_t kMaxPostedNames = 4096;
}  // namespace

struct Observation::Entry {
  std::string name;
  NotificationCenter::Handler handler;
  std::atomic<NotificationCenter*> center{nullptr};
  // Reaches entries that a running post has already copied, which erasing from the table would
  // not.
  std::atomic<bool> active{true};
};

Observation::~Observation() { remove(); }

void Observation::remove() {
  if (!entry_) return;
  // Cleared before the table is touched, so a post already under way skips this entry. Resetting
  // entry_ afterwards makes a second remove() do nothing.
  entry_->active = false;
  if (NotificationCenter* center = entry_->center.load()) center->remove(entry_);
  entry_.reset();
}

NotificationCenter::~NotificationCenter() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Handles may still hold these entries; with the pointer null, their later remove() leaves the
  // centre alone.
  for (auto& [name, entry] : observers_) entry->center = nullptr;
  observers_.clear();
}

NotificationCenter& NotificationCenter::defaultCenter() { return Environment::current().notificationCenter(); }

std::shared_ptr<Observation> NotificationCenter::addObserver(const std::string& name, Handler handler) {
  auto entry = std::make_shared<Observation::Entry>();
  entry->name = name;
  entry->handler = std::move(handler);
  entry->center = this;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A multimap keeps equal names in order of insertion, so handlers for one name run in the
    // order they were added.
    observers_.emplace(name, entry);
  }
  auto observation = std::shared_ptr<Observation>(new Observation());
  observation->entry_ = entry;
  return observation;
}

void NotificationCenter::remove(const std::shared_ptr<Observation::Entry>& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto range = observers_.equal_range(entry->name);
  for (auto it = range.first; it != range.second; ++it) {
    // Compared by identity, since several observers can share a name.
    if (it->second == entry) {
      observers_.erase(it);
      return;
    }
  }
}

void NotificationCenter::post(const std::string& name, std::any object, UserInfo userInfo) {
  post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<Observation::Entry>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // At 4096 names the oldest 2048 go in one step, so the remaining ones are shifted once per
    // 2048 posts rather than on each.
    if (posted_.size() >= kMaxPostedNames) posted_.erase(posted_.begin(), posted_.begin() + kMaxPostedNames / 2);
    posted_.push_back(notification.name);
    auto range = observers_.equal_range(notification.name);
    for (auto it = range.first; it != range.second; ++it) targets.push_back(it->second);
  }
  // An observer removed by an earlier handler of this same post is skipped.
  for (auto& entry : targets)
    if (entry->active && entry->handler) entry->handler(notification);
}

void NotificationCenter::postOnMainThread(const std::string& name, std::any object, UserInfo userInfo) {
  Notification n{name, std::move(object), std::move(userInfo)};
  // The notification is copied into the task, but the centre is captured by pointer and must still
  // exist when the main loop runs it.
  RunLoop::main().post([this, n] { post(n); });
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return observers_.count(name);
}

std::vector<std::string> NotificationCenter::postedNames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return posted_;
}

void NotificationCenter::clearPostedNames() {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.clear();
}

}  // namespace platform
