#pragma once
// Named notifications with an object and a user-info map, delivered synchronously on the
// posting thread to every observer of that name, whoever sent it.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/UserInfo.h"

namespace platform {

struct Notification {
  std::string name;
  std::any object;
  UserInfo userInfo;

  // Typed read of a user-info entry; nothing when absent or of another type.
  template <class T>
  const T* info(const std::string& key) const {
    return userInfoValue<T>(userInfo, key);
  }
};

// Keeps an observation alive; destroying it (or calling remove) stops delivery.
class Observation {
 public:
  ~Observation();
  void remove();

 private:
  friend class NotificationCenter;
  struct Entry;
  std::shared_ptr<Entry> entry_;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter() = default;
  // Observations that outlive their centre simply stop.
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  // The returned handle owns the observation: keep it in the observer.
  [[nodiscard]] std::shared_ptr<Observation> addObserver(const std::string& name, Handler handler);
  // Observation tied to an owner: delivery stops once the owner is gone.
  template <class T>
  [[nodiscard]] std::shared_ptr<Observation> addObserver(const std::weak_ptr<T>& owner, const std::string& name,
                                                         std::function<void(T&, const Notification&)> handler) {
    return addObserver(name, [owner, handler](const Notification& n) {
      if (auto strong = owner.lock()) handler(*strong, n);
    });
  }

  void post(const std::string& name, std::any object = {}, UserInfo userInfo = {});
  void post(const Notification& notification);
  // Delivers on the main run loop instead of the calling thread.
  void postOnMainThread(const std::string& name, std::any object = {}, UserInfo userInfo = {});

  std::size_t observerCount(const std::string& name) const;
  // The names posted since the last clear, the most recent few thousand (tests).
  std::vector<std::string> postedNames() const;
  void clearPostedNames();

 private:
  friend class Observation;
  void remove(const std::shared_ptr<Observation::Entry>& entry);

  mutable std::mutex mutex_;
  std::multimap<std::string, std::shared_ptr<Observation::Entry>> observers_;
  std::vector<std::string> posted_;
};

}  // namespace platform
