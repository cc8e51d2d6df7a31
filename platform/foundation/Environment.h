#pragma once
// Everything that is process-wide lives in one environment: the clock, the folders, the file
// system, the main run loop, the notification centre and the analytics reporter, plus one
// shared object per type for the layers above (the application, the HTTP client, the store,
// the user ...). The process runs in a default environment that is never destroyed; tests
// install a fresh one per test and drop it afterwards, which forgets every shared object.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"

namespace platform {

class Analytics;
class FileSystem;
class NotificationCenter;
class RunLoop;

class Environment {
 public:
  // Folders default to the process's (see AppFolders), the clock to the system clock and
  // the file system to the real one.
  Environment();
  explicit Environment(AppFolders folders, std::shared_ptr<Clock> clock = nullptr,
                       std::shared_ptr<FileSystem> fileSystem = nullptr);
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // The environment every global accessor (Clock::current, RunLoop::main, ...) answers from.
  static Environment& current();
  // Makes `environment` current (nullptr: the default one again); answers the one before.
  // The caller keeps the installed environment alive until it is replaced.
  static std::shared_ptr<Environment> install(std::shared_ptr<Environment> environment);

  std::shared_ptr<Clock> clock() const;
  void setClock(std::shared_ptr<Clock> clock);
  AppFolders folders() const;
  void setFolders(const AppFolders& folders);
  std::shared_ptr<FileSystem> fileSystem() const;
  void setFileSystem(std::shared_ptr<FileSystem> fileSystem);

  RunLoop& runLoop();
  NotificationCenter& notificationCenter();
  Analytics& analytics();

  // The environment's one object of type T, made by `make` on first use.
  template <class T, class Make>
  std::shared_ptr<T> object(Make&& make) {
    std::lock_guard<std::recursive_mutex> lock(objectsMutex_);
    if (auto found = findLocked(typeid(T))) return std::static_pointer_cast<T>(found);
    std::shared_ptr<T> made = make();
    storeLocked(typeid(T), made);
    return made;
  }
  template <class T>
  std::shared_ptr<T> object() {
    return object<T>([] { return std::make_shared<T>(); });
  }
  // The object of type T if one was made; nothing otherwise.
  template <class T>
  std::shared_ptr<T> find() const {
    std::lock_guard<std::recursive_mutex> lock(objectsMutex_);
    return std::static_pointer_cast<T>(findLocked(typeid(T)));
  }
  // Replaces (or with nullptr drops) the object of type T.
  template <class T>
  void setObject(std::shared_ptr<T> value) {
    std::shared_ptr<void> old;
    {
      std::lock_guard<std::recursive_mutex> lock(objectsMutex_);
      old = storeLocked(typeid(T), std::move(value));
    }
  }

  // Drops every shared object, newest first, as a process ending would; the folders, the
  // clock and the file system stay. Objects made while others are dropped are dropped too.
  void dropObjects();

 private:
  std::shared_ptr<void> findLocked(std::type_index type) const;
  std::shared_ptr<void> storeLocked(std::type_index type, std::shared_ptr<void> value);

  mutable std::mutex mutex_;
  mutable std::optional<AppFolders> folders_;  // the default one's are made when first asked for
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<FileSystem> fileSystem_;

  std::unique_ptr<RunLoop> runLoop_;
  std::unique_ptr<NotificationCenter> notificationCenter_;
  std::unique_ptr<Analytics> analytics_;

  mutable std::recursive_mutex objectsMutex_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> objects_;  // in order of making
};

}  // namespace platform
