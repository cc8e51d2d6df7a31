/*
 * Feeds requests to an HttpClient in the order added, with a limit on how many run at once. A call
 * moves from the waiting list to the running list in pump(), and leaves through ended(), which
 * reports progress and pumps again to fill the free slot. ended() is reached either after delivery
 * or through the cancel hook; a call can be claimed by only one of the two. The lists and counts
 * are guarded by one mutex, which is released before the client or a user callback is called.
 */
#include "platform/http/RequestQueue.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/http/HttpClient.h"

namespace platform::http {

// The queue keeps a reference to the client, so a client passed in must outlive it.
std::shared_ptr<RequestQueue> RequestQueue::create(int maxConcurrentRequests, HttpClient* client) {
  return std::shared_ptr<RequestQueue>(new RequestQueue(maxConcurrentRequests, client ? *client : HttpClient::shared()));
}

RequestQueue::RequestQueue(int maxConcurrentRequests, HttpClient& client)
    : client_(client), maximum_(std::max(1, maxConcurrentRequests)) {}

// Hooks are removed first because there is no queue left for them to report to.
RequestQueue::~RequestQueue() {
  for (auto& entry : waiting_) {
    entry.call->setCancelHook(nullptr);
    entry.call->cancel();
  }
  for (auto& call : running_) {
    call->setCancelHook(nullptr);
    call->cancel();
  }
}

std::shared_ptr<Call> RequestQueue::addRequest(Request request, Callbacks callbacks) {
  auto call = std::make_shared<Call>(std::move(request));
  std::weak_ptr<RequestQueue> weakQueue = weak_from_this();
  std::weak_ptr<Call> weakCall = call;
  // The hook is stored inside the call, so a strong pointer to the call here would form a cycle
  // and keep it alive. Posting moves the bookkeeping to the main loop, whichever thread cancels.
  call->setCancelHook([weakQueue, weakCall] {
    postToMain([weakQueue, weakCall] {
      auto queue = weakQueue.lock();
      auto cancelled = weakCall.lock();
      if (queue && cancelled) queue->ended(cancelled);
    });
  });
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_.push_back(Entry{call, std::move(callbacks)});
  ++total_;
  pump(lock);
  return call;
}

void RequestQueue::go() {
  std::unique_lock<std::mutex> lock(mutex_);
  started_ = true;
  pump(lock);
}

// Expects the lock held and returns with it released, so that the client is called unlocked. With
// a maximum of 2, one call running and three waiting, it starts one; before go() it starts none.
void RequestQueue::pump(std::unique_lock<std::mutex>& lock) {
  std::vector<Entry> starting;
  while (started_ && running_.size() < static_cast<std::size_t>(maximum_) && !waiting_.empty()) {
    Entry entry = std::move(waiting_.front());
    waiting_.pop_front();
    // Listed as running before the client starts it, so that ended() finds it however soon the
    // answer comes.
    running_.push_back(entry.call);
    starting.push_back(std::move(entry));
  }
  lock.unlock();
  std::weak_ptr<RequestQueue> weakQueue = weak_from_this();
  for (auto& entry : starting) {
    auto call = entry.call;
    client_.start(call, std::move(entry.callbacks), [weakQueue, call] {
      if (auto queue = weakQueue.lock()) queue->ended(call);
    });
  }
}

void RequestQueue::ended(const std::shared_ptr<Call>& call) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto running = std::find(running_.begin(), running_.end(), call);
  if (running == running_.end()) {
    // Cancelled before it started: it leaves the count as if never queued.
    auto waiting = std::find_if(waiting_.begin(), waiting_.end(), [&](const Entry& e) { return e.call == call; });
    if (waiting != waiting_.end()) {
      waiting_.erase(waiting);
      if (total_ > 0) --total_;
    }
    return;
  }
  running_.erase(running);
  ++ended_;
  // Copied under the lock and called after its release, so the callback can use the queue. With
  // three requests added, the first to end reports (1, 3).
  auto progress = progress_;
  std::size_t endedCount = ended_, totalCount = total_;
  lock.unlock();
  if (progress) progress(endedCount, totalCount);

  lock.lock();
  pump(lock);
  // pump() has released the lock, so it is taken again for the check.
  lock.lock();
  std::function<void()> finished;
  // Checked after the progress callback and the pump, so requests added by that callback extend
  // the batch instead of following a premature finish. The counts then restart from zero for the
  // next batch.
  if (started_ && running_.empty() && waiting_.empty() && ended_ > 0) {
    finished = finished_;
    ended_ = total_ = 0;
  }
  lock.unlock();
  if (finished) finished();
}

// Neither progress nor finished is reported for the dropped calls, and the queue stays started. An
// ended() that arrives late for one of them finds it in neither list and changes nothing.
void RequestQueue::cancelAllRequests() {
  std::vector<std::shared_ptr<Call>> calls;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : waiting_) calls.push_back(entry.call);
    calls.insert(calls.end(), running_.begin(), running_.end());
    waiting_.clear();
    running_.clear();
    ended_ = total_ = 0;
  }
  // Works on a copy with the mutex released, so cancelling never runs under the queue's lock.
  for (auto& call : calls) {
    call->setCancelHook(nullptr);
    call->cancel();
  }
}

// Values below 1 count as 1, as a limit of 0 would stall the queue. Raising the limit starts
// waiting calls at once; lowering it lets the running ones end and only holds back new starts.
void RequestQueue::setMaxConcurrentRequestCount(int count) {
  std::unique_lock<std::mutex> lock(mutex_);
  maximum_ = std::max(1, count);
  pump(lock);
}

int RequestQueue::maxConcurrentRequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return maximum_;
}

void RequestQueue::setProgressCallback(std::function<void(std::size_t, std::size_t)> callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  progress_ = std::move(callback);
}

void RequestQueue::setFinishedCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = std::move(callback);
}

std::size_t RequestQueue::requestsCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_.size() + running_.size();
}

bool RequestQueue::isStarted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

}  // namespace platform::http
