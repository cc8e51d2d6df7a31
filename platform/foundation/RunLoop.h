#pragma once
// The main run loop: the user-interface thread. Tasks posted from any thread run here,
// as do timers and delayed calls, all timed by the process clock (Clock::current()).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <deque>
#include <thread>
#include <utility>

#include "platform/foundation/Clock.h"

namespace platform {

class RunLoop;

// Handle of a scheduled timer; invalidate() stops it. Dropping the handle does not.
class Timer {
 public:
  void invalidate();
  bool isValid() const;
  // Runs the task now, on the calling thread; a repeating timer keeps its schedule,
  // a one-shot timer is invalidated.
  void fire();
  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }

 private:
  friend class RunLoop;
  Timer(RunLoop* loop, std::uint64_t id, double interval, bool repeats)
      : loop_(loop), id_(id), interval_(interval), repeats_(repeats) {}
  RunLoop* loop_;
  std::uint64_t id_;
  double interval_;
  bool repeats_;
};

class RunLoop {
 public:
  using Task = std::function<void()>;
  using CallId = std::uint64_t;

  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The current environment's main loop. Its thread is the first one that runs it (run,
  // runPending, runUntil, runUntilIdle, advance) or calls bindToCurrentThread; until then
  // the thread that made it. The default environment's loop is never destroyed.
  static RunLoop& main();

  // Thread-safe: queue a task to run on this loop.
  void post(Task task);
  // Run `task` once, `seconds` from now. Cancel before it fires and it never runs.
  CallId performAfter(double seconds, Task task);
  bool cancel(CallId id);
  // Timers: every `interval` seconds while valid (repeats) or once. A repeating timer that
  // fell behind (a blocked loop) fires once and skips the beats it missed.
  std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, Task task);

  // Runs what is ready now (posted tasks, then due calls). Answers whether anything ran.
  // A task that throws passes the exception on; the tasks after it stay queued.
  bool runPending();
  // Runs ready work until none is left.
  void runUntilIdle();
  // Processes work, waiting in real time, until pred() holds or the timeout passes.
  // For tests that wait on other threads (HTTP completions). Answers pred().
  bool runUntil(const std::function<bool()>& pred, double timeoutSeconds);
  // Blocks running work until stop().
  void run();
  void stop();

  // Manual clock only: moves time forward, firing every call that falls due in order
  // of its due time, with the clock set to that time while it runs.
  void advance(double seconds);

  bool isMainThread() const;
  void bindToCurrentThread();

  // Number of calls and timers still scheduled (tests).
  std::size_t scheduledCount() const;

 private:
  friend class Timer;
  struct Scheduled {
    Task task;
    double interval = 0;
    bool repeats = false;
  };
  using Key = std::pair<TimePoint, std::uint64_t>;  // due time, sequence

  CallId schedule(TimePoint due, double interval, bool repeats, Task task);
  bool runOneDue(TimePoint now);
  bool drainPosted();
  bool isScheduled(CallId id) const;
  void fire(CallId id);
  void bindOnFirstRun();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> posted_;
  std::map<Key, CallId> byDue_;
  std::map<CallId, std::pair<Key, Scheduled>> calls_;
  std::uint64_t nextSeq_ = 1;
  bool stopped_ = false;
  std::thread::id thread_;
  bool bound_ = false;
};

// Post to the main loop (shorthand used by every completion that must reach the UI thread).
inline void postToMain(RunLoop::Task task) { RunLoop::main().post(std::move(task)); }

}  // namespace platform
