// What the environment costs the accessors that hot paths call: the clock, the main run
// loop and a shared object by type, against a plain function-local static.
#include <benchmark/benchmark.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace {

struct Counter {
  int value = 0;
};

template <int N>
struct Filler {};

// As many other objects in the environment as a running app holds.
void fill() {
  auto& env = platform::Environment::current();
  env.object<Filler<1>>(), env.object<Filler<2>>(), env.object<Filler<3>>(), env.object<Filler<4>>();
  env.object<Filler<5>>(), env.object<Filler<6>>(), env.object<Filler<7>>(), env.object<Filler<8>>();
  env.object<Filler<9>>(), env.object<Filler<10>>(), env.object<Filler<11>>(), env.object<Filler<12>>();
  env.object<Filler<13>>(), env.object<Filler<14>>(), env.object<Filler<15>>(), env.object<Filler<16>>();
}

void BM_StaticLocal(benchmark::State& state) {
  for (auto _ : state) {
    static Counter counter;
    benchmark::DoNotOptimize(++counter.value);
  }
}
BENCHMARK(BM_StaticLocal);

void BM_EnvironmentObject(benchmark::State& state) {
  fill();
  for (auto _ : state) benchmark::DoNotOptimize(++platform::Environment::current().object<Counter>()->value);
}
BENCHMARK(BM_EnvironmentObject);

void BM_ClockCurrentTime(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::Clock::currentTime());
}
BENCHMARK(BM_ClockCurrentTime);

void BM_MainRunLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(&platform::RunLoop::main());
}
BENCHMARK(BM_MainRunLoop);

void BM_StandardPreferences(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::UserDefaults::standard()->boolForKey("vote"));
}
BENCHMARK(BM_StandardPreferences);

}  // namespace

BENCHMARK_MAIN();
