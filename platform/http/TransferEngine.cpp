/*
 * Runs HTTP transfers on one worker thread, which alone handles the active list. Other threads put
 * transfers and ids into queues under the mutex and wake the worker. The loop passes queued
 * transfers to begin(), which sets up a curl handle; curl then calls back with headers and body
 * pieces, and end() turns the outcome into a response or an error and runs `done`. An active
 * transfer owns its handle and temp file, so destroying it is enough to abandon it.
 */
#include "platform/http/TransferEngine.h"

#include <curl/curl.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

namespace platform::http {

namespace fs = std::filesystem;

namespace {

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A connect timeout and a stalled transfer both arrive as CURLE_OPERATION_TIMEDOUT. Limits,
// refused redirects and failed file writes are handled in end() before this is asked.
Error::Kind kindFor(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return Error::Kind::Timeout;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return Error::Kind::BadURL;
    case CURLE_WRITE_ERROR: return Error::Kind::File;
    default: return Error::Kind::Network;
  }
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

// One transfer in curl's hands. curl keeps raw pointers to it for the callbacks and
// CURLINFO_PRIVATE, so it must not move or die before its handle is cleaned up.
struct TransferEngine::Active {
  std::uint64_t id = 0;
  std::shared_ptr<Transfer> transfer;
  CURL* easy = nullptr;
  // Set only once the handle has been added, so the destructor does not remove one that never
  // joined.
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  // A download goes to a temp file beside its final name, renamed into place when complete.
  std::shared_ptr<FileSystem> files;
  std::unique_ptr<WritableFile> file;
  fs::path temp;
  std::error_code writeError;
  std::size_t bodyLimit = 0;
  std::size_t bodyBytes = 0;  // as delivered, i.e. after decompression
  bool overLimit = false;
  bool sawTls = false;
  bool downgraded = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // The handle goes first, because curl may use the header list until then; the file is closed
  // before it is removed.
  ~Active() {
    if (easy) {
      if (multi) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    if (headers) curl_slist_free_all(headers);
    std::error_code ec;
    if (file) file->close(ec);
    if (!temp.empty()) files->remove(temp, ec);
  }

  // Counts each piece, then writes it to the download file or appends it to the response.
  // Returning fewer bytes than were handed over makes curl fail the transfer with
  // CURLE_WRITE_ERROR.
  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Active*>(user);
    size_t n = size * count;
    // bodyBytes never exceeds bodyLimit, so the subtraction cannot wrap, whereas a sum could. With
    // a limit of 100 and 90 received, a piece of 10 passes and one of 11 is refused.
    if (n > self->bodyLimit - self->bodyBytes) {
      self->overLimit = true;
      return 0;  // aborts the transfer; nothing of it is delivered
    }
    self->bodyBytes += n;
    if (self->file) {
      if (!self->file->write(std::string_view(data, n), self->writeError))
        return 0;  // makes curl stop with a write error
      return n;
    }
    self->transfer->response.body.append(data, n);
    return n;
  }

  // Before each request of a redirect chain is sent: once on TLS, the chain stays on it.
  static int onRequest(void* user, char*, char*, int, int) {
    auto* self = static_cast<Active*>(user);
    char* url = nullptr;
    curl_easy_getinfo(self->easy, CURLINFO_EFFECTIVE_URL, &url);
    const bool tls = url && ::strncasecmp(url, "https:", 6) == 0;
    // Going from http to https is allowed, so a chain of http, https, http stops at its third
    // request. The flag lets end() name the reason.
    if (self->sawTls && !tls) {
      self->downgraded = true;
      return CURL_PREREQFUNC_ABORT;
    }
    self->sawTls = self->sawTls || tls;
    return CURL_PREREQFUNC_OK;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Active*>(user);
    size_t n = size * count;
    std::string_view line = trim(std::string_view(data, n));
    auto& headers = self->transfer->response.headers;
    if (line.starts_with("HTTP/")) {
      headers.clear();  // a new answer begins (after a redirect or an interim answer)
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    return n;
  }
};

TransferEngine::TransferEngine() {
  initialiseCurlOnce();
  multi_ = curl_multi_init();
}

// Wakes the loop from its poll and waits for it to finish. The multi handle is freed last, after
// the loop has released the handles of the active transfers.
TransferEngine::~TransferEngine() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
  if (thread_.joinable()) thread_.join();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Queues the transfer for the worker, which is started with the first one. When refused, `done`
// runs on the caller's thread before this returns, outside the lock so that it can call the
// engine.
std::uint64_t TransferEngine::start(std::shared_ptr<Transfer> transfer) {
  std::uint64_t id;
  bool refused = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    refused = stopping_ || !multi_;
    if (!refused) {
      incoming_.emplace_back(id, transfer);
      if (!thread_.joinable()) thread_ = std::thread(&TransferEngine::loop, this);
    }
  }
  if (refused) {
    transfer->error = Error{Error::Kind::Cancelled, "the HTTP client has stopped"};
    if (transfer->done) transfer->done(*transfer);
    return id;
  }
  // A wakeup sent while the loop is not polling makes its next poll return at once, so none is
  // lost.
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  return id;
}

// Only notes the id; the loop drops the transfer on its next round, where an id that has already
// ended matches nothing.
void TransferEngine::cancel(std::uint64_t id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancels_.push_back(id);
  }
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void TransferEngine::setCaFile(std::string file) {
  std::lock_guard<std::mutex> lock(mutex_);
  caFile_ = std::move(file);
}

void TransferEngine::setBodyLimits(const BodyLimits& limits) {
  std::lock_guard<std::mutex> lock(mutex_);
  bodyLimits_ = limits;
}

// Sets up a queued transfer on the engine thread. An early return through fail() reports the
// error, and `active` going out of scope frees what was made so far, temp file included.
void TransferEngine::begin(std::uint64_t id, std::shared_ptr<Transfer> transfer) {
  auto active = std::make_unique<Active>();
  active->id = id;
  active->transfer = transfer;
  const Request& request = transfer->request;
  auto fail = [&](Error::Kind kind, std::string message) {
    transfer->error = Error{kind, std::move(message)};
    if (transfer->done) transfer->done(*transfer);
  };

  if (!request.downloadPath.empty()) {
    fs::path folder = request.downloadPath.parent_path();
    if (folder.empty()) folder = ".";
    active->files = Environment::current().fileSystem();
    fs::path temp = uniqueTempPath(folder / ("." + request.downloadPath.filename().string()));
    std::error_code ec;
    active->file = active->files->openForWriting(temp, FileSystem::WriteMode::Truncate, FileAccess::OwnerOnly, ec);
    if (!active->file)
      return fail(Error::Kind::File, "cannot create a file in " + folder.string() + ": " + ec.message());
    active->temp = temp;
  }

  CURL* easy = curl_easy_init();
  if (!easy) return fail(Error::Kind::Network, "cannot create a transfer");
  active->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, active.get());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Only the web: a URL from a server's document must not read local files or reach other services.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!caFile_.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
    active->bodyLimit = bodyLimits_.of(request.bodyKind);
  }
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Active::onRequest);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, active.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Active::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, active.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Active::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, active.get());
  if (request.timeoutSeconds > 0) {
    // A limit on silence rather than on the whole transfer, so that big downloads may take long.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
    // Less than 1 byte per second for this long counts as stalled. The time is in whole seconds
    // and 0 would switch the check off, so 0.3 becomes 1 and 2.5 becomes 3.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(request.timeoutSeconds))));
  }
  if (request.keepAliveSeconds > 0) {
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, static_cast<long>(std::ceil(request.keepAliveSeconds)));
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  }
  if (transfer->post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The explicit size lets the body contain zero bytes. curl does not copy POSTFIELDS, so the
    // bytes must stay unchanged in the Transfer, which the active entry keeps alive.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
    if (!transfer->contentType.empty())
      active->headers = curl_slist_append(active->headers, ("Content-Type: " + transfer->contentType).c_str());
    // A name with nothing after its colon removes curl's own header, so a large post does not wait
    // for a 100 Continue answer.
    active->headers = curl_slist_append(active->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, active->headers);
  }
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK)
    return fail(Error::Kind::Network, "cannot start the transfer");
  active->multi = static_cast<CURLM*>(multi_);
  active_.push_back(std::move(active));
}

// Settles a finished transfer and runs `done` last. The curl handle must still be alive here,
// since the status and the final URL are read from it.
void TransferEngine::end(Active& active, int result) {
  auto code = static_cast<CURLcode>(result);
  Transfer& t = *active.transfer;
  long status = 0;
  curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &status);
  long connects = 0;
  if (curl_easy_getinfo(active.easy, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK) connections_ += connects;

  // Complete on the disk before it takes its final name.
  std::error_code ec = active.writeError;
  bool fileOk = !ec;
  if (active.file) {
    if (fileOk && code == CURLE_OK && status == 200) fileOk = active.file->sync(ec);
    std::error_code closeError;
    // close() stands first so that it runs even after an earlier failure; `ec` keeps the first
    // error.
    fileOk = active.file->close(closeError) && fileOk;
    if (!ec) ec = closeError;
    active.file.reset();
  }
  auto fileError = [&] {
    std::string text = "cannot write " + t.request.downloadPath.string();
    return Error{Error::Kind::File, ec ? text + ": " + ec.message() : text};
  };
  // Tested first, because curl reports these stops only as a write error or an abort. Whatever had
  // arrived is thrown away.
  if (active.overLimit || active.downgraded) {
    t.response = Response{};
    t.error = active.overLimit
                  ? Error{Error::Kind::Refused, "the answer is larger than its limit of " +
                                                    std::to_string(active.bodyLimit) + " bytes"}
                  : Error{Error::Kind::Refused, "refused a redirect from https to http"};
  } else if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && !fileOk)) {
    t.response.statusCode = status;
    char* effective = nullptr;
    if (curl_easy_getinfo(active.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
      t.response.url = effective;
    // A status other than 200 sets no error here, but its body went to the temp file, which is
    // deleted below without taking the final name.
    if (!active.temp.empty()) {
      if (!fileOk) {
        t.error = fileError();
      } else if (status == 200) {
        if (active.files->rename(active.temp, t.request.downloadPath, ec)) active.temp.clear();
        else t.error = fileError();
      }
    }
  } else {
    t.response = Response{};
    t.error = Error{kindFor(code), active.errorBuffer[0] ? std::string(active.errorBuffer) : curl_easy_strerror(code)};
  }
  if (!active.temp.empty()) {
    std::error_code ignored;
    active.files->remove(active.temp, ignored);
    active.temp.clear();
  }
  if (t.done) t.done(t);
}

void TransferEngine::drop(std::uint64_t id) {
  auto it = std::find_if(active_.begin(), active_.end(), [id](const auto& a) { return a->id == id; });
  if (it != active_.end()) active_.erase(it);  // the destructor removes the handle and the temp file
}

// Each round takes the queues, begins and drops transfers, lets curl work and settles what has
// finished. The mutex is held only for the swap, so `done` may call start() or cancel().
void TransferEngine::loop() {
  auto* multi = static_cast<CURLM*>(multi_);
  while (true) {
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Transfer>>> incoming;
    std::vector<std::uint64_t> cancels;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
      incoming.swap(incoming_);
      cancels.swap(cancels_);
    }
    for (auto& [id, transfer] : incoming) {
      if (std::find(cancels.begin(), cancels.end(), id) == cancels.end()) begin(id, std::move(transfer));
    }
    for (auto id : cancels) drop(id);

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Active* done = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
      auto it = std::find_if(active_.begin(), active_.end(), [done](const auto& a) { return a.get() == done; });
      if (it == active_.end()) continue;
      // Taken off the list before end() and destroyed after it. Destroying it removes the handle,
      // after which `message` is no longer valid.
      std::unique_ptr<Active> finished = std::move(*it);
      active_.erase(it);
      end(*finished, message->data.result);
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  // Stopping: whoever waits on a transfer learns that it will not end.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Transfer>>> incoming;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    incoming.swap(incoming_);
  }
  // Running transfers join those still queued, so both get the same error. Handles and temp files
  // are released before the callbacks run.
  for (auto& active : active_) incoming.emplace_back(active->id, active->transfer);
  active_.clear();
  for (auto& [id, transfer] : incoming) {
    transfer->error = Error{Error::Kind::Cancelled, "the HTTP client has stopped"};
    if (transfer->done) transfer->done(*transfer);
  }
}

}  // namespace platform::http
