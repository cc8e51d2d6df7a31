// Load test of the local server on loopback: signed "tavemo.kx.vercom" requests (without and
// with a user, whose secret each request looks up in the database) against the same server's
// static picture path, in one run, each phase bounded in count and time.
//
//   tavemo-server-load [--threads T] [--requests N] [--seconds S] [--database CONNINFO]
//
// --database: a PostgreSQL connection string (its tables are created when missing); without it
// a SQLite file in a temp folder.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/Json.h"
#include "net/HiRequest.h"
#include "server/LocalServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Phase {
  long done = 0;
  long errors = 0;
  double seconds = 0;
  double p50 = 0, p99 = 0;  // milliseconds
  double perSecond() const { return seconds > 0 ? done / seconds : 0; }
};

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

// Each thread keeps one connection; a request counts when `ok` accepts its answer.
Phase run(const std::string& base, int threads, long requests, double seconds,
          const std::function<std::string()>& target, const std::function<bool(const httplib::Result&)>& ok) {
  std::atomic<long> issued{0}, done{0}, errors{0};
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  auto started = Clock::now();
  std::vector<std::thread> pool;
  std::vector<std::vector<double>> latencies(threads);
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      httplib::Client client(base);
      client.set_url_encode(false);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      while (issued.fetch_add(1) < requests && Clock::now() < deadline) {
        const std::string path = target();
        auto sent = Clock::now();
        auto res = client.Get(path.c_str());
        latencies[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        ++done;
        if (!ok(res)) ++errors;
      }
    });
  }
  for (auto& t : pool) t.join();
  Phase phase;
  phase.done = done;
  phase.errors = errors;
  phase.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  phase.p50 = percentile(all, 0.5);
  phase.p99 = percentile(all, 0.99);
  return phase;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 4;
  long requests = 20000;
  double seconds = 10;
  std::string database;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--threads") threads = std::atoi(argv[i + 1]);
    else if (flag == "--requests") requests = std::atol(argv[i + 1]);
    else if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (flag == "--database") database = argv[i + 1];
  }
  if (threads < 1 || requests < 1 || seconds <= 0) {
    std::fprintf(stderr, "usage: tavemo-server-load [--threads T] [--requests N] [--seconds S] [--database CONNINFO]\n");
    return 2;
  }

  fs::path data = fs::temp_directory_path() / ("tavemo-load-" + std::to_string(::getpid()));
  tavemo::server::LocalServer server([&] { tavemo::server::LocalServer::Options o; o.dataDir = data; o.database = database; return o; }());
  std::string error;
  if (!server.start(error)) {
    std::fprintf(stderr, "tavemo-server-load: %s\n", error.c_str());
    return 1;
  }
  tavemo::Settings settings;
  settings.requestEndpoint = server.baseUrl();
  settings.appKey = server.settings().appKey;
  settings.appSecret = server.settings().appSecret;
  settings.deviceId = "LOAD-TEST";
  settings.client = "Linux,6.1";
  const std::size_t baseLength = server.baseUrl().size();

  // Every request is signed afresh, as the app would send it.
  auto signedTarget = [&] {
    tavemo::HiRequest r(settings);
    r.setMethod("tavemo.kx.vercom");
    r.setParameterForKey("appVersion", "0.9");
    r.makeURL();
    return r.url().substr(baseLength);
  };
  auto offered = [](const httplib::Result& res) {
    if (!res || res->status != 200) return false;
    auto packet = tavemo::parseJson(res->body);
    return packet && tavemo::stringForKey(*packet, "status") == "success" &&
           tavemo::stringForKey(*packet, "msg_type") == "2";
  };
  // A user of its own for this run, removed at the end (the database may outlive the run).
  const std::string usecret = "LOADTEST" + std::to_string(::getpid());
  auto uid = server.database().insert("INSERT INTO accounts (email, usecret) VALUES (?, ?)",
                                      {"load-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(Clock::now().time_since_epoch().count()) + "@example.com",
                                       usecret});
  if (!uid) {
    std::fprintf(stderr, "tavemo-server-load: %s\n", server.database().lastError().c_str());
    return 1;
  }
  auto userTarget = [&] {
    tavemo::HiRequest r(settings);
    r.setMethod("tavemo.kx.vercom");
    r.setParameterForKey("appVersion", "0.9");
    r.setUid(std::to_string(*uid));
    r.setUsecret(usecret);
    r.makeURL();
    return r.url().substr(baseLength);
  };
  auto pictureTarget = [] { return std::string("/mobile/60/1_60.jpg"); };
  auto picture = [](const httplib::Result& res) { return res && res->status == 200 && res->body.size() > 1000; };

  std::printf("threads %d, at most %ld requests or %.0f s per phase, server %s on %s\n", threads, requests, seconds,
              server.baseUrl().c_str(),
              server.database().engine() == tavemo::server::DatabaseEngine::Kind::Postgres ? "PostgreSQL" : "SQLite");
  Phase api = run(server.baseUrl(), threads, requests, seconds, signedTarget, offered);
  Phase user = run(server.baseUrl(), threads, requests, seconds, userTarget, offered);
  Phase files = run(server.baseUrl(), threads, requests, seconds, pictureTarget, picture);
  auto print = [](const char* name, const Phase& p) {
    std::printf("%s: %ld requests, %ld errors, %.2f s, %.0f req/s, p50 %.2f ms, p99 %.2f ms\n", name, p.done,
                p.errors, p.seconds, p.perSecond(), p.p50, p.p99);
  };
  print("signed tavemo.kx.vercom", api);
  print("signed with a user", user);
  print("static /mobile/60/1_60.jpg", files);
  std::printf("ratio signed/static: %.2f\n", files.perSecond() > 0 ? api.perSecond() / files.perSecond() : 0);
  server.database().execute("DELETE FROM accounts WHERE uid = ?", {std::to_string(*uid)});
  server.stop();
  std::error_code ec;
  fs::remove_all(data, ec);
  return api.errors == 0 && user.errors == 0 && files.errors == 0 ? 0 : 1;
}
