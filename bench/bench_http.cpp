// A GET answered from the permanent response cache against one that goes to a loopback
// server, both the asynchronous form (answer on the main loop) and the synchronous one.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ResponseCache.h"
#include "tests/support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using platform::http::CachePolicy;
using platform::http::HttpClient;
using platform::http::Request;

// A board-sized JSON answer.
std::string answerBody() {
  std::string body = R"({"status":"success","data":{"yiji":{"1":[)";
  // These 24 items each end in a comma; the 25th, added below, does not, which keeps the JSON
  // valid.
  for (int i = 0; i < 24; ++i) body += R"({"title":"多喝温水","desc":"早晚各一杯温开水，润燥养阴。"},)";
  body += R"({"title":"早睡"}]}}})";
  return body;
}

struct Loopback {
  // One connection for the whole run, as the app keeps its own.
  Loopback() : server({.keepAliveSeconds = 5, .keepAliveRequests = 1000000}) {
    root = fs::temp_directory_path() / ("tavemo-bench-http-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto folders = platform::AppFolders::at(root);
    folders.create();
    platform::AppFolders::setCurrent(folders);
    // Answers are delivered on the main loop, and asyncGet runs that loop from the benchmark's
    // thread, so the loop has to belong to it.
    platform::RunLoop::main().bindToCurrentThread();

    // The handler keeps its own copy of the body, built once, so no request pays for making it and
    // nothing refers to this constructor's locals.
    server.routes().Get("/board", [body = answerBody()](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "application/json; charset=utf-8");
    });
    server.start();
  }
  ~Loopback() {
    // The server stops first; then the shared cache is let go before the folder it stores into is
    // deleted.
    server.stop();
    platform::http::ResponseCache::resetShared();
    std::error_code ec;
    // The form with an error code reports a failed deletion without throwing; an exception leaving
    // a destructor would end the program.
    fs::remove_all(root, ec);
  }
  Request request(CachePolicy policy) const {
    Request r(server.url("/board"));
    r.cachePolicy = policy;
    r.keepAliveSeconds = 120;
    return r;
  }

  fs::path root;
  tavemo::test::LoopbackServer server;
};

// Made on first use and kept until the process exits, so the benchmarks here talk to the same
// server and share one cache.
Loopback& loopback() {
  static Loopback instance;
  return instance;
}

void asyncGet(benchmark::State& state, CachePolicy policy) {
  auto& lb = loopback();
  HttpClient& client = HttpClient::shared();
  Request r = lb.request(policy);
  if (!client.getSync(r).ok()) {  // primes the cache and the connection
    state.SkipWithError("the loopback server did not answer");
    return;
  }
  for (auto _ : state) {
    // Fresh in each iteration, so an earlier answer cannot end the wait for this one.
    bool done = false;
    platform::http::Callbacks callbacks;
    callbacks.finished = [&](const Request&, const platform::http::Response& response) {
      benchmark::DoNotOptimize(response.body.data());
      done = true;
    };
    // A failure sets done as well, so it ends the wait at once rather than after the limit of 10.
    callbacks.failed = [&](const Request&, const platform::http::Error&) { done = true; };
    client.get(r, callbacks);
    if (!platform::RunLoop::main().runUntil([&] { return done; }, 10)) {
      state.SkipWithError("no answer");
      break;
    }
  }
}

void syncGet(benchmark::State& state, CachePolicy policy) {
  auto& lb = loopback();
  HttpClient& client = HttpClient::shared();
  Request r = lb.request(policy);
  if (!client.getSync(r).ok()) {
    state.SkipWithError("the loopback server did not answer");
    return;
  }
  for (auto _ : state) {
    // The outcome comes back as the return value, so unlike asyncGet this needs neither callbacks
    // nor a turn of the run loop.
    auto outcome = client.getSync(r);
    benchmark::DoNotOptimize(outcome.response.body.data());
  }
}

void BM_CachedGetAsync(benchmark::State& state) { asyncGet(state, CachePolicy::StoredElseLoad); }
void BM_UncachedGetAsync(benchmark::State& state) { asyncGet(state, CachePolicy::Off); }
void BM_CachedGetSync(benchmark::State& state) { syncGet(state, CachePolicy::StoredElseLoad); }
void BM_UncachedGetSync(benchmark::State& state) { syncGet(state, CachePolicy::Off); }

void BM_CacheLookup(benchmark::State& state) {
  auto& lb = loopback();
  Request r = lb.request(CachePolicy::StoredElseLoad);
  // Puts the board into the cache, so the timed lookups have an entry to find.
  HttpClient::shared().getSync(r);
  auto cache = platform::http::ResponseCache::shared();
  for (auto _ : state) {
    // Asks the cache directly, which leaves out the client's share of a cached GET.
    auto hit = cache->lookup(r.url);
    benchmark::DoNotOptimize(hit);
  }
}

BENCHMARK(BM_CachedGetAsync)->Unit(benchmark::kMicrosecond);
// An uncached GET spends much of its time waiting for the server's thread, which this thread's CPU
// time leaves out, so wall time is used for it.
BENCHMARK(BM_UncachedGetAsync)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CachedGetSync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UncachedGetSync)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CacheLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
