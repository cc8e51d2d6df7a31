#pragma once
// A queue of asynchronous requests that runs at most a given number at a time once started,
// reports progress as each request ends and calls back when it has run dry. Every callback
// runs on the main run loop. Destroying the queue cancels what it holds, without callbacks.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/UserInfo.h"
#include "platform/http/Call.h"
#include "platform/http/Request.h"

namespace platform::http {

class HttpClient;

class RequestQueue : public std::enable_shared_from_this<RequestQueue> {
 public:
  // `client` defaults to HttpClient::shared() and must outlive the queue.
  static std::shared_ptr<RequestQueue> create(int maxConcurrentRequests = 4, HttpClient* client = nullptr);
  ~RequestQueue();
  RequestQueue(const RequestQueue&) = delete;
  RequestQueue& operator=(const RequestQueue&) = delete;

  // Queued requests wait until go(); once started, the queue runs whatever is added later too.
  // Cancelling the returned call ends it without its callbacks; the queue counts it as ended.
  std::shared_ptr<Call> addRequest(Request request, Callbacks callbacks);
  void go();
  // Drops every waiting and running request: no request, progress or finished callback follows.
  // The queue can be filled and started again.
  void cancelAllRequests();

  void setMaxConcurrentRequestCount(int count);
  int maxConcurrentRequestCount() const;
  // After each request's own callback: how many have ended of how many were queued since the
  // queue last ran dry.
  void setProgressCallback(std::function<void(std::size_t ended, std::size_t total)> callback);
  // Each time the started queue has run dry, after the last request's callbacks.
  void setFinishedCallback(std::function<void()> callback);

  // Requests waiting or running.
  std::size_t requestsCount() const;
  bool isStarted() const;

  // Anything the owner wants to keep with the queue (main thread).
  platform::UserInfo userInfo;

 private:
  struct Entry {
    std::shared_ptr<Call> call;
    Callbacks callbacks;
  };
  RequestQueue(int maxConcurrentRequests, HttpClient& client);
  // Starts what the limit allows; called with the lock held, returns with it released.
  void pump(std::unique_lock<std::mutex>& lock);
  // Main loop: a running request has delivered, or a request was cancelled on its own.
  void ended(const std::shared_ptr<Call>& call);

  HttpClient& client_;
  mutable std::mutex mutex_;
  std::deque<Entry> waiting_;
  std::vector<std::shared_ptr<Call>> running_;
  std::size_t ended_ = 0;
  std::size_t total_ = 0;
  int maximum_;
  bool started_ = false;
  std::function<void(std::size_t, std::size_t)> progress_;
  std::function<void()> finished_;
};

}  // namespace platform::http
