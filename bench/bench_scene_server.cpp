// The server's guides: building one viewer's shelf, serving the largest guide document, and
// the app's parser reading that document back.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "common/Json.h"
#include "scenes/SceneParser.h"
#include "server/LocalServer.h"
#include "server/catalog/SceneCatalog.h"

namespace {

using namespace tavemo;

// Times the guide catalogue by direct calls, with no HTTP in between: a shelf, a guide document as
// JSON text, and the parsing of that text. The benchmarks share one catalogue, loaded on the first
// call and kept until the process ends. A failed load aborts, since a reference has no way to
// report it.
const server::SceneCatalog& catalog() {
  static std::shared_ptr<const server::SceneCatalog> loaded = [] {
    std::string error;
    auto c = server::SceneCatalog::forContent(server::LocalServer::defaultContentDir(), error);
    if (!c) std::abort();
    return c;
  }();
  return *loaded;
}

constexpr const char* kBase = "http://127.0.0.1:8080";
// The % 10 in BM_Shelf is the length of this array, so the two change together.
const char* const kTypes[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "N"};

// Each iteration another type, sex and place, as different users would ask.
void BM_Shelf(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    // i = 4 gives type E, sex "1" and 广东省. The combinations repeat after 30 iterations.
    server::SceneCatalog::Viewer viewer{kTypes[i % 10], i % 2 ? "2" : "1", "19750601", i % 3 ? "广东省" : "北京市", "",
                                        "20260415"};
    benchmark::DoNotOptimize(jsonText(catalog().shelf(viewer, kBase)));
    ++i;
  }
}
BENCHMARK(BM_Shelf);

void BM_LargestGuideDocument(benchmark::State& state) {
  server::SceneCatalog::Viewer viewer{"B", "1", "19750601", "", "", "20260415"};
  for (auto _ : state) benchmark::DoNotOptimize(jsonText(*catalog().document("solarterms", viewer, kBase)));
}
BENCHMARK(BM_LargestGuideDocument);

void BM_ParseLargestServedGuide(benchmark::State& state) {
  server::SceneCatalog::Viewer viewer{"B", "1", "19750601", "", "", "20260415"};
  // Made once before the loop, so only the parser is timed.
  const std::string text = jsonText(*catalog().document("solarterms", viewer, kBase));
  state.SetLabel(std::to_string(text.size()) + " bytes");
  for (auto _ : state) benchmark::DoNotOptimize(SceneParser::getSceneFromJsonString(text));
}
BENCHMARK(BM_ParseLargestServedGuide);

}  // namespace

BENCHMARK_MAIN();
