/*
 * Accepts TCP or TLS connections and carries HTTP requests on them from the first byte to the
 * written answer. Impl holds what the connections share: the session table, the places per client,
 * the body budget and the counters. Each Session drives one connection as a chain of asynchronous
 * steps on one I/O loop: head, handler, perhaps a body and a second handler call, answer, then the
 * next request or the close. Handlers run on a separate thread pool and post their answer back to
 * the loop. The order of calls is listen, serve, stop, and stop waits for the last session before
 * it ends the threads.
 */
#include "server/http/HttpFrontEnd.h"

#include <openssl/ssl.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "server/http/ClientAddress.h"
#include "server/http/RequestParser.h"

namespace tavemo::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;
using Clock = std::chrono::steady_clock;

namespace {

// Bytes asked of the socket at a time: at first, and at most.
constexpr std::size_t kFirstPiece = 1024;
constexpr std::size_t kReadPiece = 16 * 1024;
// Caps the room reserved before any body byte is read. A larger body gets more as its bytes
// arrive, so stating a huge length does not by itself claim that much memory.
constexpr std::size_t kFirstBodyRoom = 64 * 1024;
// After a refusal the server reads on before it closes, so the client gets the answer
// rather than a reset: what was sent already, and the rest of a stated length up to a bound.
constexpr std::size_t kLingerSlack = 64 * 1024;
constexpr std::uint64_t kLingerLengthAtMost = 64 << 20;
// Also bounds the closing exchange of a TLS connection in finish().
constexpr auto kLingerAtLeast = std::chrono::seconds(1);
constexpr auto kLingerQuiet = std::chrono::seconds(1);  // a client that sends nothing more is not waited for
constexpr auto kAcceptPause = std::chrono::milliseconds(50);

constexpr const char* kTextType = "text/plain; charset=utf-8";

// The length is passed in because it can differ from what is sent: an answer to HEAD states a body
// it leaves out. HTTP/1.1 connections persist by default, so keep-alive is spelled out for
// HTTP/1.0 clients alone.
std::string headText(const HttpResponse& response, std::size_t length, bool close, bool http10) {
  const auto status = http::int_to_status(static_cast<unsigned>(response.status));
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " ";
  const auto reason = http::obsolete_reason(status);
  head.append(reason.data(), reason.size());
  head += "\r\n";
  if (!response.contentType.empty()) head += "Content-Type: " + response.contentType + "\r\n";
  head += "Content-Length: " + std::to_string(length) + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  if (close) head += "Connection: close\r\n";
  else if (http10) head += "Connection: keep-alive\r\n";
  head += "\r\n";
  return head;
}

HttpResponse plainAnswer(int status, const char* text) {
  HttpResponse response;
  response.status = status;
  response.setContent(text, kTextType);
  response.closeConnection = true;
  return response;
}

}  // namespace

class SessionBase {
 public:
  virtual ~SessionBase() = default;
  // From any thread: closes the connection unless an answer is being made or written.
  virtual void stop() = 0;
};

// State shared by all loops and handler threads. The mutex guards sessions and perAddress; the
// counters are atomics and are changed without it. The loops are declared before the acceptor,
// timer and pool, so they are destroyed after them.
struct HttpFrontEnd::Impl {
  FrontEndLimits limits;
  Handler handler;
  RequestLog* log;
  ClientAddress clients;
  // One loop per I/O thread; a connection lives on one of them, so its handlers never race
  // and no thread hands events to another.
  std::vector<std::unique_ptr<asio::io_context>> loops;
  // Keeps each loop's run() from returning while it has nothing to do; stop() clears these so the
  // threads can end.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::size_t nextLoop = 0;  // the accepting loop's only
  std::optional<asio::thread_pool> handlers;
  std::optional<asio::ssl::context> tls;
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> acceptPause;
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
  bool running = false;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable allClosed;
  // Keyed by raw pointer because a session removes itself from its destructor, when its weak
  // pointer can no longer be locked. The weak pointer lets stop() reach a session without the
  // table keeping it alive.
  std::unordered_map<SessionBase*, std::weak_ptr<SessionBase>> sessions;
  std::unordered_map<std::string, int> perAddress;  // connections (or proxied requests) open per client

  std::atomic<std::size_t> accepted{0}, turnedAway{0}, cutOff{0}, refused{0};
  std::atomic<std::size_t> bodyBytes{0};  // held by the bodies being read, all connections together

  // The clients and loops are built from the limits member, which is declared ahead of them and so
  // already holds the moved value.
  Impl(FrontEndLimits l, Handler h, RequestLog* requestLog)
      : limits(std::move(l)), handler(std::move(h)), log(requestLog), clients(limits.trustedProxies),
        loops(static_cast<std::size_t>(limits.ioThreadCount())) {
    for (auto& loop : loops) loop = std::make_unique<asio::io_context>(1);
  }

  // One of the address's places, when it has one free.
  bool takePlace(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex);
    return takePlaceLocked(address);
  }
  // The caller holds the mutex. With a limit of 2, a third request for a place is refused and the
  // count stays 2. The lookup creates a missing entry at 0, which is removed again when the limit
  // leaves no place at all.
  bool takePlaceLocked(const std::string& address) {
    int& open = perAddress[address];
    if (open >= limits.connectionsPerAddress) {
      if (open == 0) perAddress.erase(address);
      return false;
    }
    ++open;
    return true;
  }
  void givePlace(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex);
    // The entry goes when its count reaches zero, so the map holds just the addresses that have
    // something open.
    auto found = perAddress.find(address);
    if (found != perAddress.end() && --found->second <= 0) perAddress.erase(found);
  }

  // Registers a new connection from `address` with its place, unless it has none.
  bool enter(SessionBase* session, const std::weak_ptr<SessionBase>& weak, const std::string& address, bool proxy) {
    // The stopping check and the registration share one lock with the copy stop() makes of the
    // table. A session is therefore either in that copy or sees stopping here; none slips between
    // the two.
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping || sessions.size() >= static_cast<std::size_t>(limits.connections)) return false;
    // A proxy's connection takes no place for itself, since onHead() counts each of its requests
    // under the client it came from.
    if (!proxy && !takePlaceLocked(address)) return false;
    sessions.emplace(session, weak);
    return true;
  }
  void leave(SessionBase* session, const std::string& place) {
    std::lock_guard<std::mutex> lock(mutex);
    // A session that enter() refused was not registered and holds no place. Without this return
    // its destructor would give back a place belonging to another connection of the same address.
    if (!sessions.erase(session)) return;
    if (!place.empty()) {
      auto found = perAddress.find(place);
      if (found != perAddress.end() && --found->second <= 0) perAddress.erase(found);
    }
    if (sessions.empty()) allClosed.notify_all();
  }

  bool holdBody(std::size_t bytes) {
    const auto budget = static_cast<std::size_t>(limits.bodiesMegabytes) << 20;
    // Adding first and undoing on failure keeps the check correct without a lock. With a budget of
    // 32 MiB and 30 held, asking for 4 makes 34, so the 4 are taken off again and the caller is
    // refused.
    if (bodyBytes.fetch_add(bytes) + bytes <= budget) return true;
    bodyBytes -= bytes;
    return false;
  }
  void releaseBody(std::size_t bytes) { bodyBytes -= bytes; }

  // Runs on a handler thread. A standard exception becomes a 500 here, so the connection still
  // gets an answer and the exception does not escape into the pool.
  HttpResponse call(const std::function<HttpResponse()>& answer) {
    try {
      return answer();
    } catch (const std::exception&) {
      return plainAnswer(500, "internal error\n");
    }
  }

  void note(const std::string& client, const std::string& method, const std::string& target, int status,
            const std::string& outcome) {
    if (!log) return;
    LogEntry entry;
    entry.peer = client;
    entry.httpMethod = method;
    // The query is left out of the log: "/a?b=1" is written as "/a", and a target without a
    // question mark is kept whole.
    entry.path = target.substr(0, target.find('?'));
    entry.httpStatus = status;
    entry.outcome = outcome;
    log->write(entry);
  }

  void accept();
  void admit(tcp::socket socket);
};

// One connection. The callback of each pending operation holds a shared pointer to the session, so
// it lives as long as something is outstanding; a step that returns without starting another
// operation ends it, and the destructor then closes the socket and gives back what it held. Apart
// from construction and destruction, its state is touched on its own loop.
template <class Stream>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  Session(HttpFrontEnd::Impl& owner, std::string address, std::string peer, bool proxied, tcp::socket socket)
      : owner_(owner),
        executor_(socket.get_executor()),
        socket_(std::move(socket)),
        buffer_(static_cast<std::size_t>(owner.limits.headerBytes) + kReadPiece),
        address_(std::move(address)),
        peer_(std::move(peer)),
        proxied_(proxied) {}

  // Covers every way a connection can end, including a deadline in the middle of a body. A proxied
  // connection passes an empty place because enter() took none. Leaving comes last, since it may
  // wake stop().
  ~Session() override {
    releaseBody();
    if (!requestPlace_.empty()) owner_.givePlace(requestPlace_);
    owner_.leave(this, proxied_ ? std::string() : address_);
  }

  // The accepting loop calls this, so the work moves to the connection's own loop. It cannot be
  // done in the constructor, where shared_from_this() does not work yet.
  void begin() {
    asio::dispatch(executor_, [self = this->shared_from_this()] { self->open(); });
  }

  void stop() override {
    asio::post(executor_, [self = this->shared_from_this()] {
      // A request being handled or answered is left to finish. Its answer, or awaitRequest() after
      // it, sees that the server is stopping and closes the connection. In the other phases
      // closing makes the pending operation fail, which releases the session.
      if (self->phase_ == Phase::Handling || self->phase_ == Phase::Answering) return;
      error_code ignored;
      if (self->stream_) self->lowest().close();
      else self->socket_.close(ignored);
    });
  }

 private:
  enum class Phase { Handshake, Waiting, Head, Handling, Body, Answering, Closing };

  auto& lowest() { return beast::get_lowest_layer(*stream_); }

  void open() {
    if constexpr (kTls) {
      // A TLS stream holds tens of kilobytes: a connection gets one once its client speaks.
      phase_ = Phase::Handshake;
      handshakeEnd_ = Clock::now() + std::chrono::seconds(owner_.limits.handshakeSeconds);
      helloTimer_.emplace(executor_, handshakeEnd_);
      // The bare socket has no timeout of its own, so a timer guards the wait for the first byte.
      // The check for stream_ covers a timer that had already expired when it was cancelled: its
      // callback still runs without an error, but must not count the connection as cut off.
      helloTimer_->async_wait([self = this->shared_from_this()](error_code ec) {
        if (ec || self->stream_) return;
        ++self->owner_.cutOff;
        self->socket_.close(ec);
      });
      socket_.async_wait(tcp::socket::wait_read, [self = this->shared_from_this()](error_code ec) {
        self->helloTimer_->cancel();
        if (ec || !self->socket_.is_open()) return;
        self->stream_.emplace(std::move(self->socket_), *self->owner_.tls);
        // The same end time carries over to the handshake. With 10 seconds allowed, a client that
        // stays silent for 7 has 3 left.
        self->lowest().expires_at(self->handshakeEnd_);
        self->stream_->async_handshake(asio::ssl::stream_base::server, [self](error_code failed) {
          if (failed) return self->lost(failed);
          self->awaitRequest();
        });
      });
    } else {
      stream_.emplace(std::move(socket_));
      awaitRequest();
    }
  }

  // Starts each request with a fresh parser. The buffer is kept, as it may already hold the
  // beginning of the next request, which readHead() parses before it reads from the socket.
  void awaitRequest() {
    if (owner_.stopping) return lowest().close();
    parser_.emplace(static_cast<std::size_t>(owner_.limits.headerFields));
    parser_->header_limit(static_cast<std::uint32_t>(owner_.limits.headerBytes));
    // A stated length is weighed against the endpoint's bound once it has seen the head.
    parser_->body_limit(boost::none);
    phase_ = Phase::Waiting;
    bodyAsked_ = false;
    // An idle connection keeps no more than it needs.
    if (buffer_.size() == 0) buffer_.shrink_to_fit();
    readHead();
  }

  void readHead() {
    if (buffer_.size() > 0) {
      if (phase_ == Phase::Waiting) {
        phase_ = Phase::Head;
        // Set once, at the request's first byte, and used as a fixed point by the later reads of
        // head and body. A client that sends one byte at a time does not push it back.
        deadline_ = Clock::now() + std::chrono::seconds(owner_.limits.requestSeconds);
      }
      error_code ec;
      std::size_t used = parser_->put(buffer_.data(), ec);
      // Just what the parser used is dropped. An incomplete line stays for the next round, and
      // bytes after the head stay for the body or the next request.
      buffer_.consume(used);
      if (!ec && parser_->is_header_done()) return onHead();
      if (ec && ec != http::error::need_more) return refuseHead(ec);
    }
    if (phase_ == Phase::Waiting) lowest().expires_after(std::chrono::seconds(owner_.limits.keepAliveSeconds));
    else lowest().expires_at(deadline_);
    readSome([](auto& self) { self.readHead(); });
  }

  // Reads what the socket has into the buffer, then calls `next`.
  template <class Next>
  void readSome(Next next) {
    // A head is read in pieces that grow with it, so a slow one holds little; a body in whole pieces.
    const bool whole = phase_ == Phase::Body || phase_ == Phase::Closing;
    // While reading a head, an empty buffer asks for 1024 bytes, one holding 3000 unparsed bytes
    // asks for 3000, and one holding 20000 asks for 16384.
    const std::size_t piece = whole ? kReadPiece : std::clamp(buffer_.size(), kFirstPiece, kReadPiece);
    // The buffer throws when asked to grow past its maximum, so the piece is cut to the room that
    // is left.
    const std::size_t room = std::min(piece, buffer_.max_size() - buffer_.size());
    // Only a chunk's line or trailer longer than a whole head fills the buffer.
    if (room == 0) {
      ++owner_.refused;
      return lowest().close();
    }
    stream_->async_read_some(buffer_.prepare(room),
                            [self = this->shared_from_this(), next](error_code ec, std::size_t n) {
                              self->buffer_.commit(n);
                              if (ec) return self->lost(ec);
                              next(*self);
                            });
  }

  // The connection is gone, or a deadline closed it.
  void lost(const error_code& ec) {
    bool deadline = ec == beast::error::timeout;
    // A connection that idles out between requests, or during the linger after a refusal, is a
    // normal end and is not counted. Nothing needs closing here: no new operation starts, so the
    // session ends with this callback.
    if (deadline && phase_ != Phase::Waiting && phase_ != Phase::Closing) ++owner_.cutOff;
  }

  void refuseHead(const error_code& ec) {
    ++owner_.refused;
    const bool tooLarge = ec == http::error::header_limit || ec == http::error::buffer_overflow;
    HttpResponse response = tooLarge ? plainAnswer(431, "request head too large\n") : plainAnswer(400, "bad request\n");
    owner_.note(address_, parser_->method, parser_->target, response.status, "refused: " + ec.message());
    // These flags may still describe the previous request on this connection, because onHead() did
    // not run for this one. A leftover HEAD, for instance, would suppress the text of the refusal.
    keepAlive_ = false;
    http10_ = false;
    isHead_ = false;
    answer(std::move(response), true);
  }

  void onHead() {
    phase_ = Phase::Handling;
    HttpRequest request;
    request.method = std::move(parser_->method);
    request.setTarget(std::move(parser_->target));
    request.headers = std::move(parser_->headers);
    request.peer = peer_;
    // The headers must already be in the request, since the forwarded address is read from them.
    request.client = proxied_ ? owner_.clients.of(address_, request) : address_;
    keepAlive_ = parser_->keep_alive();
    http10_ = parser_->version == 10;
    isHead_ = request.method == "HEAD";
    // HTTP/1.0 has no interim answers, so such a client is not sent a 100.
    expectsContinue_ = !http10_ && beast::iequals(request.header("Expect"), "100-continue");
    if (owner_.stopping) return lowest().close();
    // Behind a proxy a connection carries many clients' requests: each is counted with its client.
    if (proxied_) {
      if (!owner_.takePlace(request.client)) {
        ++owner_.turnedAway;
        owner_.note(request.client, request.method, request.target, 503, "busy");
        HttpResponse busy = plainAnswer(503, "busy\n");
        busy.setHeader("Retry-After", "1");
        return answer(std::move(busy), !parser_->is_done());
      }
      // Held until the answer has been written or has failed; if the connection ends before that,
      // the destructor gives it back.
      requestPlace_ = request.client;
    }
    handle([request = std::move(request)](HttpFrontEnd::Impl& owner) { return owner.handler(request); });
  }

  // Runs `work` on a handler thread and takes its answer back on this connection's strand.
  template <class Work>
  void handle(Work work) {
    // No socket operation is pending while the handler runs, so the stream's timeout does not
    // apply to it. Posting the answer back keeps the session's members out of the handler threads'
    // reach.
    asio::post(*owner_.handlers, [self = this->shared_from_this(), work = std::move(work)]() mutable {
      HttpResponse response = self->owner_.call([&] { return work(self->owner_); });
      asio::post(self->executor_, [self, response = std::move(response)]() mutable {
        self->onAnswer(std::move(response));
      });
    });
  }

  void onAnswer(HttpResponse response) {
    // Reached after the first handler call, when nothing is held, and again after the body's
    // handler. Until then the body's bytes were in use by that handler and stayed counted.
    releaseBody();
    if (response.wantsBody()) {
      // The body can be handed over once. An answer that asks for it a second time is turned into
      // a 500.
      if (bodyAsked_) return answer(plainAnswer(500, "internal error\n"), !parser_->is_done());
      return readBody(std::move(response));
    }
    // A body nobody asked for is not read: the connection closes after the answer.
    answer(std::move(response), !parser_->is_done());
  }

  void readBody(HttpResponse promise) {
    bodyAsked_ = true;
    then_ = std::move(promise.afterBodyRead);
    if (parser_->is_done()) return bodyRead(RequestBody::Status::Whole);
    auto length = parser_->content_length();
    // A stated length over the limit is refused before a single byte is read; the handler is told
    // and decides the answer.
    if (length && *length > promise.bodyLimit) return bodyRead(RequestBody::Status::TooLarge);
    // Room in powers of two, which the string's doubling keeps, so what a body holds is known.
    const std::size_t expected = length ? static_cast<std::size_t>(*length) : promise.bodyLimit;
    // A stated length of 5000 reserves 8192 bytes; one of 1000000, with a limit above that,
    // reserves 65536. Without a stated length the endpoint's limit stands in for it.
    parser_->body.reserve(std::bit_ceil(std::min({expected, promise.bodyLimit, kFirstBodyRoom})));
    if (!holdBody()) return;
    // A chunked body states no length to compare beforehand, so the parser itself enforces the
    // limit while reading.
    parser_->body_limit(promise.bodyLimit);
    parser_->keepBody = true;
    parser_->eager(true);
    phase_ = Phase::Body;
    // A client whose body bytes are already in the buffer is not waiting for permission, so the
    // interim answer is skipped.
    if (expectsContinue_ && buffer_.size() == 0) {
      // Static because the write refers to these bytes until it completes, after this function has
      // returned.
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      lowest().expires_at(deadline_);
      asio::async_write(*stream_, asio::buffer(kContinue),
                        [self = this->shared_from_this()](error_code ec, std::size_t) {
                          if (ec) return self->lost(ec);
                          self->readBodyMore();
                        });
      return;
    }
    readBodyMore();
  }

  void readBodyMore() {
    while (buffer_.size() > 0 && !parser_->is_done()) {
      error_code ec;
      std::size_t used = parser_->put(buffer_.data(), ec);
      buffer_.consume(used);
      // Needing more bytes is no failure, so it is told apart before the error branch; the unused
      // bytes stay in the buffer for the next read.
      if (ec == http::error::need_more) break;
      if (ec) {
        ++owner_.refused;
        return bodyRead(ec == http::error::body_limit ? RequestBody::Status::TooLarge : RequestBody::Status::Broken);
      }
      // The parser may have enlarged the body in this round. On false an answer is already on its
      // way, and starting another read would interfere with it.
      if (!holdBody()) return;
      if (used == 0) break;
    }
    if (parser_->is_done()) return bodyRead(RequestBody::Status::Whole);
    // Still the time set at the request's first byte: the head, the first handler call and the
    // body all draw on the same allowance.
    lowest().expires_at(deadline_);
    readSome([](auto& self) { self.readBodyMore(); });
  }

  // Counts the body's memory against what all bodies together may hold; when there is no
  // more room, the request is answered busy and its connection closed.
  bool holdBody() {
    // Capacity is counted rather than size, as that is the memory really taken. Only growth is
    // charged: going from 65536 to 131072 adds 65536 to the shared total.
    const std::size_t held = parser_->body.capacity();
    if (held <= bodyHeld_) return true;
    if (owner_.holdBody(held - bodyHeld_)) {
      bodyHeld_ = held;
      return true;
    }
    ++owner_.turnedAway;
    // The memory is freed before its share is returned, so the shared count does not fall below
    // what is in use.
    parser_->body = std::string();
    releaseBody();
    owner_.note(address_, "", "", 503, "busy: no room for the body");
    HttpResponse busy = plainAnswer(503, "busy\n");
    busy.setHeader("Retry-After", "1");
    answer(std::move(busy), true);
    return false;
  }
  void releaseBody() {
    owner_.releaseBody(bodyHeld_);
    // Zeroing the share makes a repeated call harmless, which the destructor relies on.
    bodyHeld_ = 0;
  }

  void bodyRead(RequestBody::Status status) {
    phase_ = Phase::Handling;
    RequestBody body{status, {}};
    // Bytes of a broken or oversized body are not passed on; the handler gets the status with an
    // empty body. The share of the budget stays taken until onAnswer().
    if (status == RequestBody::Status::Whole) body.bytes = std::move(parser_->body);
    parser_->body = std::string();
    handle([then = std::move(then_), body = std::move(body)](HttpFrontEnd::Impl&) mutable {
      return then(std::move(body));
    });
  }

  void answer(HttpResponse response, bool unreadInput) {
    phase_ = Phase::Answering;
    const bool dropped = response.fault == HttpResponse::Fault::Dropped;
    // Unread input forces a close because the rest of that body would otherwise be parsed as the
    // head of the next request.
    const bool close =
        response.closeConnection || !keepAlive_ || unreadInput || dropped || owner_.stopping;
    // An answer to HEAD and a dropped one send no body, yet the head states the full size. For a
    // dropped answer the close that follows leaves the client with less than it was promised.
    outBody_ = isHead_ || dropped ? std::string() : response.bodySent();
    const std::size_t length = dropped || isHead_ ? response.body.size() : outBody_.size();
    outHead_ = headText(response, length, close, http10_);
    lowest().expires_after(std::chrono::seconds(owner_.limits.answerSeconds));
    if constexpr (kTls) {
      // Written through the TLS stream as two buffers, a body longer than one record never
      // arrived after its head; as one buffer it does.
      outHead_ += outBody_;
      outBody_ = std::string();
    }
    // The buffers only point at outHead_ and outBody_, which is why these are members: they must
    // stay unchanged until the write completes.
    std::array<asio::const_buffer, 2> pieces{asio::buffer(outHead_), asio::buffer(outBody_)};
    asio::async_write(*stream_, pieces,
                      [self = this->shared_from_this(), close, unreadInput](error_code ec, std::size_t) {
                        // Assigning new strings gives the memory back, where clear() would keep it
                        // for as long as the connection sits idle.
                        self->outHead_ = std::string();
                        self->outBody_ = std::string();
                        if (!self->requestPlace_.empty()) {
                          // Given back whether or not the write succeeded, and before the next
                          // request, which may belong to another client of the same proxy.
                          self->owner_.givePlace(self->requestPlace_);
                          self->requestPlace_.clear();
                        }
                        if (ec) return self->lost(ec);
                        if (close) return self->closeAfterAnswer(unreadInput);
                        self->awaitRequest();
                      });
  }

  void closeAfterAnswer(bool unreadInput) {
    phase_ = Phase::Closing;
    if constexpr (!kTls) {
      error_code ignored;
      // Closing the sending side tells the client the answer is complete, while what it still
      // sends can be read.
      lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
    if (!unreadInput || owner_.stopping) return finish();
    // The parser may be asked for a length only once the head is complete, which it is not after a
    // refused head.
    auto length = parser_->is_header_done() ? parser_->content_length() : boost::none;
    // A stated length of 1 MiB allows 65536 + 1048576 = 1114112 bytes to be dropped; one of 10 GiB
    // counts as 64 MiB, and no length leaves just the 64 KiB.
    lingerLeft_ = kLingerSlack + (length ? std::min<std::uint64_t>(*length, kLingerLengthAtMost) : 0);
    buffer_.consume(buffer_.size());
    lingerEnd_ = std::max(deadline_, Clock::now() + kLingerAtLeast);
    linger();
  }

  // Reads and drops what the client still sends, until it closes or the bound is reached.
  void linger() {
    // Each read waits at most a second for data, and all of them together end at lingerEnd_. When
    // either time runs out, the read fails and the session ends through lost().
    lowest().expires_at(std::min(lingerEnd_, Clock::now() + kLingerQuiet));
    readSome([](auto& self) {
      const std::size_t got = self.buffer_.size();
      self.buffer_.consume(got);
      if (got >= self.lingerLeft_) return self.finish();
      self.lingerLeft_ -= got;
      self.linger();
    });
  }

  void finish() {
    if constexpr (kTls) {
      lowest().expires_after(kLingerAtLeast);
      // Sends the TLS closing message and waits for the client's, within the time set above. The
      // socket is closed whatever the result, as the client may already be gone.
      stream_->async_shutdown([self = this->shared_from_this()](error_code) { self->lowest().close(); });
    } else {
      lowest().close();
    }
  }

  HttpFrontEnd::Impl& owner_;
  // A copy, since it is still needed after socket_ has been moved into the stream.
  const asio::any_io_executor executor_;  // this connection's loop
  tcp::socket socket_;                    // until the stream takes it
  std::optional<Stream> stream_;
  std::optional<asio::steady_timer> helloTimer_;
  Clock::time_point handshakeEnd_{};
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  const std::string address_;  // the connection's own
  const std::string peer_;
  const bool proxied_;
  std::string requestPlace_;  // the client whose place a proxied request holds
  Phase phase_ = Phase::Waiting;
  Clock::time_point deadline_{};
  bool keepAlive_ = true;
  bool http10_ = false;
  bool isHead_ = false;
  bool expectsContinue_ = false;
  bool bodyAsked_ = false;
  HttpResponse::BodyHandler then_;
  std::string outHead_;
  std::string outBody_;
  std::uint64_t lingerLeft_ = 0;
  Clock::time_point lingerEnd_{};
  std::size_t bodyHeld_ = 0;  // of all bodies' room
};

void HttpFrontEnd::Impl::accept() {
  // Connections are dealt out in turn: with three loops they go to 0, 1, 2, 0. The callback itself
  // runs on the acceptor's loop, and one accept is outstanding at a time, so nextLoop needs no
  // lock.
  asio::io_context& loop = *loops[nextLoop++ % loops.size()];
  acceptor->async_accept(loop.get_executor(), [this](error_code ec, tcp::socket socket) {
    if (stopping || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors, most likely: wait a moment rather than spin.
      acceptPause->expires_after(kAcceptPause);
      acceptPause->async_wait([this](error_code waited) {
        if (!waited && !stopping) accept();
      });
      return;
    }
    admit(std::move(socket));
    accept();
  });
}

void HttpFrontEnd::Impl::admit(tcp::socket socket) {
  ++accepted;
  error_code ec;
  const tcp::endpoint remote = socket.remote_endpoint(ec);
  // The client may have gone before it was looked at; the socket is then closed by its destructor.
  if (ec) return;
  const std::string address = remote.address().to_string();
  const std::string peer = address + ":" + std::to_string(remote.port());
  const bool proxy = clients.isTrustedProxy(address);
  socket.set_option(tcp::no_delay(true), ec);
  // Generic because TLS and plain sessions are different types. Once entered, the session is kept
  // alive by the work begin() queues, not by this pointer.
  auto enterWith = [&](auto session) {
    if (!enter(session.get(), session, address, proxy)) {
      ++turnedAway;
      return;  // the session's end closes the socket
    }
    session->begin();
  };
  if (tls) enterWith(std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(*this, address, peer, proxy,
                                                                                    std::move(socket)));
  else enterWith(std::make_shared<Session<beast::tcp_stream>>(*this, address, peer, proxy, std::move(socket)));
}

HttpFrontEnd::HttpFrontEnd(FrontEndLimits limits, Handler handler, RequestLog* log)
    : impl_(std::make_unique<Impl>(std::move(limits), std::move(handler), log)) {}

HttpFrontEnd::~HttpFrontEnd() { stop(); }

bool HttpFrontEnd::listen(const std::string& host, int port, const std::filesystem::path& certFile,
                          const std::filesystem::path& keyFile, std::string& error) {
  Impl& s = *impl_;
  // An empty certificate path means plain HTTP; admit() picks the session type by whether tls was
  // set.
  if (!certFile.empty()) {
    s.tls.emplace(asio::ssl::context::tls_server);
    error_code ec;
    s.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                           asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                           asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use,
                       ec);
    if (!ec) s.tls->use_certificate_chain_file(certFile.string(), ec);
    if (!ec) s.tls->use_private_key_file(keyFile.string(), asio::ssl::context::pem, ec);
    // Two files that each load may still not belong together, so the key is also checked against
    // the certificate.
    if (ec || SSL_CTX_check_private_key(s.tls->native_handle()) != 1) {
      error = "cannot use the certificate " + certFile.string() + " with the key " + keyFile.string();
      return false;
    }
    // Idle connections give their record buffers back.
    SSL_CTX_set_mode(s.tls->native_handle(), SSL_MODE_RELEASE_BUFFERS);
  }

  error_code ec;
  tcp::resolver resolver(*s.loops.front());
  auto found = resolver.resolve(host, std::to_string(port), asio::ip::resolver_base::passive, ec);
  auto failed = [&](const error_code& cause) {
    error = "cannot listen on " + host + ":" + std::to_string(port) +
            (cause == asio::error::address_in_use ? ": the port is already in use" : ": " + cause.message());
    return false;
  };
  if (ec || found.empty()) return failed(ec ? ec : asio::error::host_not_found);
  // Only the first address the name resolves to is bound.
  const tcp::endpoint where = found.begin()->endpoint();
  s.acceptor.emplace(s.loops.front()->get_executor());
  // Address reuse lets a restart bind while old connections linger, but unlike port reuse
  // it never lets a second server listen on a port that is taken.
  s.acceptor->open(where.protocol(), ec);
  if (!ec) s.acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) s.acceptor->bind(where, ec);
  // From here the kernel queues incoming connections, though none is accepted until serve().
  if (!ec) s.acceptor->listen(s.limits.listenBacklog, ec);
  if (ec) return failed(ec);
  // Asked of the socket rather than copied from the argument, because port 0 lets the system
  // choose one.
  s.port = s.acceptor->local_endpoint().port();
  s.acceptPause.emplace(s.acceptor->get_executor());
  return true;
}

void HttpFrontEnd::serve() {
  Impl& s = *impl_;
  // A second call, or one without a successful listen(), does nothing. Otherwise this returns as
  // soon as the threads are started.
  if (s.running || !s.acceptor) return;
  s.handlers.emplace(static_cast<std::size_t>(s.limits.handlerThreadCount()));
  for (auto& loop : s.loops) {
    // The guard must exist before the thread starts, or run() could find no work and return at
    // once.
    s.work.push_back(asio::make_work_guard(*loop));
    s.threads.emplace_back([&io = *loop] {
      // An exception thrown by a callback leaves run(). Calling it again resumes the loop with its
      // remaining work, so one failing callback does not end the other connections.
      for (;;) {
        try {
          io.run();
          return;
        } catch (const std::exception& e) {
          std::fprintf(stderr, "tavemo-server: %s\n", e.what());
        }
      }
    });
  }
  asio::post(s.acceptor->get_executor(), [&s] { s.accept(); });
  s.running = true;
}

void HttpFrontEnd::stop() {
  Impl& s = *impl_;
  if (!s.running) return;
  s.running = false;
  // Set before the table is copied, as enter() relies on that order to turn away late connections.
  s.stopping = true;
  asio::post(s.acceptor->get_executor(), [&s] {
    error_code ignored;
    s.acceptor->close(ignored);
    s.acceptPause->cancel();
  });
  std::vector<std::shared_ptr<SessionBase>> open;
  {
    // Sessions are only collected under the lock. Releasing the last pointer to one here would run
    // its destructor, which takes the same mutex in leave().
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& [session, weak] : s.sessions)
      if (auto alive = weak.lock()) open.push_back(std::move(alive));
  }
  for (auto& session : open) session->stop();
  // These pointers would keep the sessions alive, and the wait below would not end.
  open.clear();
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.allClosed.wait(lock, [&s] { return s.sessions.empty(); });
  }
  // With no session left, dropping the guards lets each run() return once its queue is empty, so
  // the joins can finish.
  s.work.clear();
  for (auto& thread : s.threads) thread.join();
  s.threads.clear();
  s.handlers->join();
}

int HttpFrontEnd::port() const { return impl_->port; }

HttpFrontEnd::Counts HttpFrontEnd::counts() const {
  // The lock is for the size of the session table. The other values are separate atomics that may
  // move between reads, so together they are not an exact picture of one instant.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return Counts{impl_->accepted, impl_->turnedAway, impl_->cutOff,       impl_->refused,
                impl_->sessions.size(), impl_->bodyBytes};
}

}  // namespace tavemo::server
