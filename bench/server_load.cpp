// Load test of the local server on loopback, in one run: signed "tavemo.kx.vercom" requests
// and the static picture path at several numbers of keep-alive connections, each phase
// bounded in count and time, with the median and 99th-percentile latency and the errors of
// each; then the time the server takes to stop with idle keep-alive connections open.
// Beside them, as the ceiling, a minimal server on the same front end (its I/O and handler
// threads as the server's) answers a fixed string: what the HTTP layer alone can carry.
//
//   tavemo-server-load [--connections 8,64,256] [--requests N] [--seconds S] [--idle K] [--rate R]
//                      [--rounds K] [--only KIND] [--database CONNINFO [--pool N]]
//
// Each phase runs in K turns (4 unless told), the kinds taking turns at each number of
// connections, so that the machine's other load weighs on each kind alike. --only runs one
// kind (signed, user, static or ceiling) alone, to profile it. Flat out, the run
// ends with each kind's throughput as a share of the static path's at each number of
// connections: what the server's own work per request costs next to serving a file.
//
// "user" requests are signed with an account, whose secret each one looks up in the database:
// SQLite in a temp folder, or with --database the PostgreSQL database it names (its tables are
// created when missing; the run's account is removed at the end), through at most N connections
// (the server's "databaseConnections" setting; its own default without --pool).
//
// Without --rate every connection sends its next request as soon as the last is answered, so
// the server runs flat out and the wait grows with the connections. With --rate the whole run
// offers R requests a second, spread evenly over the connections, and each latency counts
// from when its request was due: how much more connections, mostly idle, cost everyone.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/Json.h"
#include "common/TextConventions.h"
#include "net/HiRequest.h"
#include "server/LocalServer.h"
#include "server/http/HttpFrontEnd.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Phase {
  long done = 0;
  long errors = 0;
  std::string firstError;  // what the first refused answer was
  double seconds = 0;
  std::vector<double> latencies;  // milliseconds
  double perSecond() const { return seconds > 0 ? done / seconds : 0; }
  void add(const Phase& slice) {
    done += slice.done;
    errors += slice.errors;
    if (firstError.empty()) firstError = slice.firstError;
    seconds += slice.seconds;
    latencies.insert(latencies.end(), slice.latencies.begin(), slice.latencies.end());
  }
};

double percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(at, sorted.size() - 1)];
}

// Each connection is one thread with one keep-alive client; a request counts as an error
// when `ok` refuses its answer (no answer, a timeout or a wrong one).
Phase run(const std::string& base, int connections, long requests, double seconds, double rate,
          const std::function<std::string()>& target, const std::function<bool(const httplib::Result&)>& ok) {
  std::atomic<long> issued{0}, errors{0};
  std::string firstError;
  std::mutex mutex;
  std::vector<double> latencies;
  auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  auto started = Clock::now();
  std::vector<std::thread> pool;
  // Paced: connection t sends at started + (t + k × connections) / rate.
  const auto beat = std::chrono::duration<double>(rate > 0 ? connections / rate : 0);
  for (int t = 0; t < connections; ++t) {
    pool.emplace_back([&, t] {
      httplib::Client client(base);
      client.set_url_encode(false);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(10);
      std::vector<double> own;
      auto due = started + std::chrono::duration_cast<Clock::duration>(beat * (static_cast<double>(t) / connections));
      while (issued.fetch_add(1) < requests && Clock::now() < deadline) {
        std::string path = target();
        if (rate > 0) std::this_thread::sleep_until(due);
        auto sent = rate > 0 ? due : Clock::now();
        due += std::chrono::duration_cast<Clock::duration>(beat);
        auto res = client.Get(path.c_str());
        own.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (!ok(res) && errors.fetch_add(1) == 0) {
          std::lock_guard<std::mutex> lock(mutex);
          firstError = res ? "HTTP " + std::to_string(res->status) + ": " + res->body.substr(0, 120)
                           : "no answer: " + httplib::to_string(res.error());
        }
      }
      std::lock_guard<std::mutex> lock(mutex);
      latencies.insert(latencies.end(), own.begin(), own.end());
    });
  }
  for (auto& t : pool) t.join();
  Phase phase;
  phase.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  phase.done = static_cast<long>(latencies.size());
  phase.errors = errors;
  phase.firstError = firstError;
  phase.latencies = std::move(latencies);
  return phase;
}

// Opens `count` keep-alive connections, one answered request each, and times the stop.
double stopSeconds(tavemo::server::LocalServer& server, int count) {
  std::vector<std::unique_ptr<httplib::Client>> idle;
  for (int i = 0; i < count; ++i) {
    idle.push_back(std::make_unique<httplib::Client>(server.baseUrl()));
    idle.back()->set_keep_alive(true);
    if (!idle.back()->Get("/mobile/60/1_60.jpg")) std::fprintf(stderr, "idle connection %d got no answer\n", i);
  }
  auto started = Clock::now();
  server.stop();
  return std::chrono::duration<double>(Clock::now() - started).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> levels = {8, 64, 256};
  long requests = 20000;
  double seconds = 5;
  int idle = 100;
  double rate = 0;
  std::string database;
  int pool = 0;  // the server's default
  int rounds = 4;
  std::string only;  // one kind alone, for profiling it
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--connections") {
      levels.clear();
      for (const std::string& n : tavemo::split(argv[i + 1], ",")) levels.push_back(std::atoi(n.c_str()));
    } else if (flag == "--requests") {
      requests = std::atol(argv[i + 1]);
    } else if (flag == "--seconds") {
      seconds = std::atof(argv[i + 1]);
    } else if (flag == "--idle") {
      idle = std::atoi(argv[i + 1]);
    } else if (flag == "--rate") {
      rate = std::atof(argv[i + 1]);
    } else if (flag == "--database") {
      database = argv[i + 1];
    } else if (flag == "--pool") {
      pool = std::atoi(argv[i + 1]);
    } else if (flag == "--rounds") {
      rounds = std::atoi(argv[i + 1]);
    } else if (flag == "--only") {
      only = argv[i + 1];
    }
  }
  bool sound = !levels.empty() && requests >= 1 && seconds > 0 && idle >= 0 && rate >= 0 && pool >= 0 && pool <= 1000 &&
               rounds >= 1 && rounds <= 100;
  for (int n : levels) sound = sound && n >= 1 && n <= 4096;
  if (!sound) {
    std::fprintf(stderr, "usage: tavemo-server-load [--connections 8,64,256] [--requests N] [--seconds S] [--idle K] "
                         "[--rate R] [--rounds K] [--database CONNINFO [--pool N]]\n");
    return 2;
  }

  fs::path data = fs::temp_directory_path() / ("tavemo-load-" + std::to_string(::getpid()));
  if (pool > 0) {
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << "{\"databaseConnections\": " << pool << "}\n";
  }
  tavemo::server::LocalServer server([&] {
    tavemo::server::LocalServer::Options o;
    o.dataDir = data;
    o.database = database;
    return o;
  }());
  std::string error;
  if (!server.start(error)) {
    std::fprintf(stderr, "tavemo-server-load: %s\n", error.c_str());
    return 1;
  }
  tavemo::server::HttpFrontEnd ceiling(
      server.settings().frontEnd,
      [](const tavemo::server::HttpRequest&) {
        tavemo::server::HttpResponse response;
        response.setContent("ceiling", "text/plain");
        return response;
      },
      nullptr);
  if (!ceiling.listen("127.0.0.1", 0, {}, {}, error)) {
    std::fprintf(stderr, "tavemo-server-load: ceiling: %s\n", error.c_str());
    return 1;
  }
  ceiling.serve();
  const std::string ceilingBase = "http://127.0.0.1:" + std::to_string(ceiling.port());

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
  // An account of its own for this run (the database may outlive the run).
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
  auto fixedTarget = [] { return std::string("/"); };
  auto fixed = [](const httplib::Result& res) { return res && res->status == 200 && res->body == "ceiling"; };

  const bool postgres = server.database().engine() == tavemo::server::DatabaseEngine::Kind::Postgres;
  std::printf("at most %ld requests or %.0f s per phase in %d turns, server %s, data on %s", requests, seconds,
              rounds, server.baseUrl().c_str(), postgres ? "PostgreSQL" : "SQLite");
  if (postgres) std::printf(" through at most %d connections", server.settings().databaseConnections);
  std::printf("\n");
  if (rate > 0) std::printf("paced: %.0f requests a second over all connections\n", rate);
  std::printf("%-8s %11s %9s %7s %9s %9s %9s\n", "kind", "connections", "requests", "errors", "req/s", "p50 ms",
              "p99 ms");
  long errors = 0;
  struct Kind {
    const char* name;
    const std::string& base;
    std::function<std::string()> target;
    std::function<bool(const httplib::Result&)> ok;
    std::vector<double> p99s;
    std::vector<double> queueing;  // ms a request must wait at this throughput: connections / (req/s)
    std::vector<double> perSecond;
  } kinds[] = {{"signed", server.baseUrl(), signedTarget, offered, {}, {}, {}},
               {"user", server.baseUrl(), userTarget, offered, {}, {}, {}},
               {"static", server.baseUrl(), pictureTarget, picture, {}, {}, {}},
               {"ceiling", ceilingBase, fixedTarget, fixed, {}, {}, {}}};
  constexpr std::size_t kStatic = 2;
  std::vector<std::vector<Phase>> phases(std::size(kinds), std::vector<Phase>(levels.size()));
  for (std::size_t level = 0; level < levels.size(); ++level)
    for (int round = 0; round < rounds; ++round)
      for (std::size_t k = 0; k < std::size(kinds); ++k)
        if (only.empty() || only == kinds[k].name)
          phases[k][level].add(run(kinds[k].base, levels[level], requests / rounds + (round < requests % rounds),
                                   seconds / rounds, rate, kinds[k].target, kinds[k].ok));
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    for (std::size_t level = 0; level < levels.size(); ++level) {
      Phase& p = phases[k][level];
      std::sort(p.latencies.begin(), p.latencies.end());
      const double p99 = percentile(p.latencies, 0.99);
      std::printf("%-8s %11d %9ld %7ld %9.0f %9.3f %9.3f\n", kinds[k].name, levels[level], p.done, p.errors,
                  p.perSecond(), percentile(p.latencies, 0.50), p99);
      errors += p.errors;
      if (p.errors > 0) std::printf("         first error: %s\n", p.firstError.c_str());
      kinds[k].p99s.push_back(p99);
      kinds[k].queueing.push_back(p.perSecond() > 0 ? 1000.0 * levels[level] / p.perSecond() : 0);
      kinds[k].perSecond.push_back(p.perSecond());
    }
  }
  // Paced, every kind is offered the same rate: the shares would all be 1. Flat out, each
  // kind as a share of the static path, and every kind as a share of the ceiling.
  if (rate <= 0) {
    for (std::size_t reference : {kStatic, std::size(kinds) - 1}) {
      std::printf("%-8s %11s", "share of", "connections");
      for (std::size_t k = 0; k < reference; ++k) std::printf(" %9s", kinds[k].name);
      std::printf("\n");
      for (std::size_t level = 0; level < levels.size(); ++level) {
        std::printf("%-8s %11d", kinds[reference].name, levels[level]);
        const double base = kinds[reference].perSecond[level];
        for (std::size_t k = 0; k < reference; ++k)
          std::printf(" %9.2f", base > 0 ? kinds[k].perSecond[level] / base : 0);
        std::printf("\n");
      }
    }
  }
  // Once the server is saturated, the mean wait grows with the connections (Little's law):
  // the second figure shows how far the slowest answers stay from that mean.
  for (const auto& kind : kinds) {
    if (kind.p99s.size() < 2 || kind.p99s.front() <= 0) continue;
    std::printf("%s: p99 at %d connections is %.1f times p99 at %d", kind.name, levels.back(),
                kind.p99s.back() / kind.p99s.front(), levels.front());
    if (rate <= 0 && kind.queueing.back() > 0)
      std::printf(", and %.1f times the mean wait of %.2f ms", kind.p99s.back() / kind.queueing.back(),
                  kind.queueing.back());
    std::printf("\n");
  }
  server.database().execute("DELETE FROM accounts WHERE uid = ?", {std::to_string(*uid)});
  ceiling.stop();
  double stop = stopSeconds(server, idle);
  std::printf("stop with %d idle keep-alive connections: %.3f s\n", idle, stop);
  std::error_code ec;
  fs::remove_all(data, ec);
  return errors == 0 ? 0 : 1;
}
