// The server's daily board: picking one person's items, simulating one city's weather, and
// one whole signed board request over loopback.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>

#include "calendar/JulianDay.h"
#include "common/Json.h"
#include "net/HiRequest.h"
#include "server/LocalServer.h"
#include "server/catalog/BoardPicker.h"
#include "server/catalog/ServerContent.h"

namespace {

namespace fs = std::filesystem;
using namespace tavemo;

// Loaded on the first call and shared by the benchmarks below. Each of them calls it before its
// timed loop, so reading the content is not measured.
const server::ServerContent& content() {
  static std::unique_ptr<server::ServerContent> loaded = [] {
    std::unique_ptr<server::ServerContent> c;
    std::string error;
    if (!server::ServerContent::load(server::LocalServer::defaultContentDir(), c, error) || !c) std::abort();
    return c;
  }();
  return *loaded;
}

void BM_PickBoard(benchmark::State& state) {
  server::BoardPicker picker(content().board);
  server::BoardPerson person = server::BoardPerson::fromRequest("BC", "2", "19600315", "1,6", "20260101");
  server::BoardMoment moment;
  moment.jieqi = 22;
  moment.season = server::BoardSeason::Winter;
  moment.hour = 8;
  moment.weather = {"snow", "cold"};
  std::uint64_t seed = 1;
  for (auto _ : state) {
    // Both columns of one board draw with the same seed, and the next board with another: 2 and 2,
    // then 3 and 3. Raising it in the second call too would give the columns different seeds.
    benchmark::DoNotOptimize(picker.pick(server::BoardColumn::Yi, person, moment, ++seed));
    benchmark::DoNotOptimize(picker.pick(server::BoardColumn::Ji, person, moment, seed));
  }
}
BENCHMARK(BM_PickBoard);

void BM_SimulateWeather(benchmark::State& state) {
  const auto& cities = content().cities.cities();
  int day = calendar::JulianDay::numberOfDate(2026, 1, 1), i = 0;
  for (auto _ : state) {
    // City and day advance together, the day wrapping after 365: i = 364 gives 31 December 2026,
    // and i = 365 is back on 1 January with whichever city is next.
    benchmark::DoNotOptimize(content().weather.simulate(cities[i % cities.size()], day + i % 365, 8));
    ++i;
  }
}
BENCHMARK(BM_SimulateWeather);

// A full request: signing on the client, verifying, picking and simulating on the server, JSON
// both ways. Each iteration asks for another city, as different people would.
void BM_BoardRequest(benchmark::State& state) {
  // The process id keeps runs at the same time out of each other's data.
  fs::path data = fs::temp_directory_path() / ("tavemo-bench-board-" + std::to_string(::getpid()));
  server::LocalServer::Options options;
  options.dataDir = data;
  server::LocalServer local(options);
  std::string error;
  if (!local.start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Settings settings;
  settings.requestEndpoint = local.baseUrl();
  settings.appKey = local.settings().appKey;
  settings.appSecret = local.settings().appSecret;
  settings.deviceId = "BENCH";
  settings.client = "Linux,6.1";
  httplib::Client client(local.baseUrl());
  client.set_url_encode(false);
  // One connection serves the iterations, so connecting is not part of each request's time.
  client.set_keep_alive(true);
  const auto& cities = content().cities.cities();
  std::size_t i = 0;
  for (auto _ : state) {
    HiRequest r(settings);
    r.setMethod("tavemo.data.getYijiBoard");
    r.setParameterForKey("uid", "12");
    r.setParameterForKey("rid", std::to_string(i));
    r.setParameterForKey("disease", "1,6");
    r.setParameterForKey("tizhi", "B");
    r.setParameterForKey("gender", "2");
    r.setParameterForKey("birthday", "19600315");
    // i moves on only here, after rid has used it, so the first request pairs rid 0 with city 0;
    // past the last city the list starts again.
    r.setParameterForKey("cityname", cities[i++ % cities.size()].name);
    r.setParameterForKey("hour", "08");
    r.makeCacheableURL();
    // The client already knows the host, so the base URL, with which the request URL begins, is
    // cut off to leave the path and query.
    auto res = client.Get(r.url().substr(local.baseUrl().size()).c_str());
    if (!res || res->status != 200 || res->body.find("\"success\"") == std::string::npos) {
      state.SkipWithError("no board");
      // Leaves only the loop, so the server is still stopped and then its folder removed.
      break;
    }
  }
  local.stop();
  fs::remove_all(data);
}
BENCHMARK(BM_BoardRequest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
