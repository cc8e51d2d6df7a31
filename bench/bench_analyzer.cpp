// Classifying one complete answer set, and re-classifying a stored score string.

#include <benchmark/benchmark.h>

#include <string>

#include "constitution/TizhiAnalyze.h"

namespace {

using tavemo::TizhiAnalyze;
using tavemo::TizhiAnswers;

// A female answer set with a spread of answers (several biased types, a tendency).
TizhiAnswers sampleAnswers() {
  TizhiAnswers answers;
  for (int id = 1; id <= 67; ++id) {
    if (id == 9 || id == 15 || id == 20 || id == 21 || id == 52 || id == 54 || id == 46) continue;
    answers.setObject(std::to_string((id * 7) % 5), std::to_string(id));
  }
  return answers;
}

void BM_ClassifyAnswerSet(benchmark::State& state) {
  const TizhiAnswers answers = sampleAnswers();
  for (auto _ : state) {
    TizhiAnalyze analyzer(answers, 2);
    benchmark::DoNotOptimize(analyzer.results());
  }
}
BENCHMARK(BM_ClassifyAnswerSet);

void BM_ReclassifyScoreString(benchmark::State& state) {
  const std::string stored = TizhiAnalyze(sampleAnswers(), 2).results()->scores.scoreString();
  for (auto _ : state) benchmark::DoNotOptimize(TizhiAnalyze::analyzeScoreString(stored, 2));
}
BENCHMARK(BM_ReclassifyScoreString);

}  // namespace
BENCHMARK_MAIN();
