/*
 * Runs posted tasks and timed calls on the thread that drives the loop. post fills a queue;
 * schedule enters a call in two maps, byDue_ ordered by due time and calls_ by id, which must
 * change together under mutex_. runPending is one pass: it drains the posted tasks, then fires due
 * calls through runOneDue. runUntilIdle, runUntil and run repeat that pass, while advance steps a
 * manual clock from one due time to the next. Tasks run with mutex_ released, so they can post,
 * schedule and cancel.
 */
#include "platform/foundation/RunLoop.h"

#include <chrono>

#include "platform/foundation/Environment.h"

namespace platform {

// The handle keeps a plain pointer, so the loop must outlive it. Ids come from a counter that only
// grows, so a handle whose timer has ended does not reach a later call.
void Timer::invalidate() {
  if (loop_) loop_->cancel(id_);
}

bool Timer::isValid() const { return loop_ && loop_->isScheduled(id_); }

void Timer::fire() {
  if (loop_) loop_->fire(id_);
}

RunLoop::RunLoop() : thread_(std::this_thread::get_id()) {}
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() { return Environment::current().runLoop(); }

void RunLoop::post(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(task));
  }
  wake_.notify_all();
}

RunLoop::CallId RunLoop::schedule(TimePoint due, double interval, bool repeats, Task task) {
  CallId id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextSeq_++;
    // The id doubles as tie-breaker: calls due at the same instant run in the order they were
    // scheduled.
    Key key{due, id};
    byDue_.emplace(key, id);
    calls_.emplace(id, std::make_pair(key, Scheduled{std::move(task), interval, repeats}));
  }
  wake_.notify_all();
  return id;
}

RunLoop::CallId RunLoop::performAfter(double seconds, Task task) {
  return schedule(addSeconds(Clock::currentTime(), seconds < 0 ? 0 : seconds), 0, false,
                  std::move(task));
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, Task task) {
  // A zero interval would give runOneDue a zero step to divide by.
  if (interval <= 0) interval = 0.0001;
  CallId id = schedule(addSeconds(Clock::currentTime(), interval), interval, repeats, std::move(task));
  return std::shared_ptr<Timer>(new Timer(this, id, interval, repeats));
}

bool RunLoop::cancel(CallId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = calls_.find(id);
  if (it == calls_.end()) return false;
  byDue_.erase(it->second.first);
  calls_.erase(it);
  return true;
}

void RunLoop::fire(CallId id) {
  Task task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = calls_.find(id);
    if (it == calls_.end()) return;
    Scheduled& s = it->second.second;
    if (s.repeats) {
      task = s.task;
    } else {
      task = std::move(s.task);
      byDue_.erase(it->second.first);
      calls_.erase(it);
    }
  }
  if (task) task();
}

bool RunLoop::isScheduled(CallId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.count(id) != 0;
}

std::size_t RunLoop::scheduledCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.size();
}

bool RunLoop::drainPosted() {
  std::deque<Task> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taking the whole queue at once leaves tasks posted by these tasks to the next drain, so one
    // that reposts itself cannot hold the loop here.
    batch.swap(posted_);
  }
  bool ran = !batch.empty();
  while (!batch.empty()) {
    Task task = std::move(batch.front());
    batch.pop_front();
    try {
      if (task) task();
    } catch (...) {
      // Put back what has not run yet, ahead of anything posted meanwhile.
      std::lock_guard<std::mutex> lock(mutex_);
      // Walking backwards keeps the order: with B and C left and D posted meanwhile, C then B go
      // to the front, giving B, C, D. The task that threw is not put back.
      for (auto it = batch.rbegin(); it != batch.rend(); ++it) posted_.push_front(std::move(*it));
      throw;
    }
  }
  return ran;
}

// Fires the earliest call due at or before `now`. A repeating timer is rescheduled
// before it runs so that it may invalidate itself from inside.
bool RunLoop::runOneDue(TimePoint now) {
  Task task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (byDue_.empty() || byDue_.begin()->first.first > now) return false;
    auto first = byDue_.begin();
    CallId id = first->second;
    Key key = first->first;
    byDue_.erase(first);
    auto it = calls_.find(id);
    Scheduled& s = it->second.second;
    if (s.repeats) {
      // A copy, because cancelling from inside the task erases the stored one while it runs.
      task = s.task;
      auto step = secondsToDuration(s.interval);
      TimePoint due = addSeconds(key.first, s.interval);
      // The next beat lies strictly after now and stays on the original grid. With a 1 s interval,
      // a beat due at 10 and now 13.5, due is 11, (13.5 - 11) / 1 gives 2 whole steps, plus 1 is
      // 3, so the next is 14.
      if (due <= now) due = addSeconds(due, std::chrono::duration<double>(step * ((now - due) / step + 1)).count());
      Key next{due, nextSeq_++};
      it->second.first = next;
      byDue_.emplace(next, id);
    } else {
      task = std::move(s.task);
      calls_.erase(it);
    }
  }
  if (task) task();
  return true;
}

bool RunLoop::runPending() {
  bindOnFirstRun();
  bool ran = drainPosted();
  TimePoint now = Clock::currentTime();
  // Only calls already due when we started; calls they schedule wait for the next pass.
  std::size_t limit;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Bounds the pass: under a manual clock a zero-delay call scheduled by a task is due at this
    // same now, and could otherwise keep the loop going.
    limit = calls_.size();
  }
  for (std::size_t i = 0; i < limit && runOneDue(now); ++i) ran = true;
  return ran;
}

void RunLoop::runUntilIdle() {
  bindOnFirstRun();
  // The cap ends the loop even when tasks keep posting new ones.
  for (int guard = 0; guard < 100000 && runPending(); ++guard) {
  }
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double timeoutSeconds) {
  // Measured on the steady clock, so the timeout passes even when the process clock is manual and
  // stands still.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(timeoutSeconds));
  while (true) {
    runPending();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !posted_.empty(); });
  }
}

void RunLoop::run() {
  bindToCurrentThread();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = false;
  }
  while (true) {
    runPending();
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_) return;
    // Checked under the lock, as a task posted during the pass has already sent its notification
    // and would otherwise sit out the wait.
    if (!posted_.empty()) continue;
    auto clock = Clock::current();
    if (!byDue_.empty() && !clock->isManual()) {
      auto wait = byDue_.begin()->first.first - clock->now();
      if (wait <= std::chrono::system_clock::duration::zero()) continue;
      // The cap makes the loop read the clock again at least this often, so a clock that jumps or
      // is replaced is noticed.
      if (wait > std::chrono::milliseconds(50)) wait = std::chrono::milliseconds(50);
      wake_.wait_for(lock, wait);
    } else {
      wake_.wait_for(lock, std::chrono::milliseconds(50));
    }
  }
}

void RunLoop::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

void RunLoop::advance(double seconds) {
  bindOnFirstRun();
  auto clock = std::dynamic_pointer_cast<ManualClock>(Clock::current());
  if (!clock) {
    runUntilIdle();
    return;
  }
  // From time 0 with calls due at 2 and 5, advance(4) sets the clock to 2, runs the first call,
  // leaves the second and ends at 4.
  TimePoint target = addSeconds(clock->now(), seconds);
  while (true) {
    drainPosted();
    TimePoint due;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (byDue_.empty() || byDue_.begin()->first.first > target) break;
      due = byDue_.begin()->first.first;
    }
    // An overdue call must not turn the clock back.
    if (due > clock->now()) clock->set(due);
    runOneDue(due);
  }
  clock->set(target);
  runUntilIdle();
}

bool RunLoop::isMainThread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::this_thread::get_id() == thread_;
}

void RunLoop::bindToCurrentThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  thread_ = std::this_thread::get_id();
  bound_ = true;
}

void RunLoop::bindOnFirstRun() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (bound_) return;
  thread_ = std::this_thread::get_id();
  bound_ = true;
}

}  // namespace platform
