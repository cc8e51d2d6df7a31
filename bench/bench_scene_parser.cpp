// Parsing a large illustrated guide (300 pages of mixed rows) from its JSON text, and
// measuring every row of it as the pages lay them out.

#include <benchmark/benchmark.h>

#include <string>

#include "common/Json.h"
#include "platform/foundation/AppFolders.h"
#include "scenes/SceneParser.h"

namespace {

using tavemo::Json;

// Sets the size of the guide and is also the page count that BM_ParseLargeGuide expects back.
constexpr int kPages = 300;

// Every kind of row on every page; texts vary so the measuring cache does not answer all.
std::string largeGuide() {
  // The switches are written on purpose-built mixed forms, a boolean, a word and a number, so
  // parsing covers each of them.
  Json guide = {{"sceneId", "bench"}, {"sceneTitle", "四季养生大全"}, {"rootGroupNum", "1"},
                {"needPageBounces", true}, {"needPageController", "YES"}, {"needPaging", 1}};
  Json groups = Json::object(), pages = Json::object(), root = Json::array();
  for (int p = 0; p < kPages; ++p) {
    const std::string key = "p" + std::to_string(p), n = std::to_string(p);
    root.push_back(key);
    // Each page gets 13 rows: a title, six paragraphs, and six rows of other kinds. Over 300 pages
    // that is 3,900 rows to parse and measure.
    Json contents = Json::array();
    contents.push_back({{"contentType", 1}, {"content", "第" + n + "篇 春季饮食"}});
    // Even r gives type 101 and odd r type 102. The page and paragraph numbers in the text make
    // all 1,800 paragraphs different.
    for (int r = 0; r < 6; ++r)
      contents.push_back({{"contentType", r % 2 ? 102 : 101},
                          {"content", "春季阳气升发，宜早睡早起，饮食宜甘少酸，多吃新鲜蔬菜，如菠菜、荠菜、春笋。第" + n +
                                          "篇第" + std::to_string(r) + "段。"}});
    contents.push_back({{"contentType", 101}, {"isCustomedStyle", true}, {"paddingTop", 5}, {"paddingLeft", 10},
                        {"fontSize", 17}, {"isBold", "Y"}, {"content", "自定义段落 " + n}});
    contents.push_back({{"contentType", 201}, {"content", "注：体质偏寒者少食生冷。" + n}});
    // The link targets group "1", the one group this guide defines, so it points at something that
    // exists.
    contents.push_back({{"contentType", 301}, {"content", "目录 " + n}, {"subContent", "点击查看详情 " + n},
                        {"image", "http://127.0.0.1/img/bench/" + n + ".png"}, {"targetGroupNum", "1"},
                        {"targetGroupTitle", "饮食"}});
    contents.push_back({{"contentType", 10000}, {"content", "line"}});
    contents.push_back({{"contentType", 10001}, {"image", "http://127.0.0.1/img/bench/pic" + n + ".jpg"},
                        {"imageWidth", 320}, {"imageHeight", 200}});
    contents.push_back({{"contentType", 10000}, {"content", "eof"}});
    // Pages 9, 19 and so on up to 299 get page type 2, which is 30 of the 300. The goods list is
    // written on every page, whatever its type.
    pages[key] = {{"pageID", n},
                  {"pageType", p % 10 == 9 ? 2 : 1},
                  {"headerImages", {{"imgs", {"http://127.0.0.1/img/bench/h" + n + ".jpg"}}, {"height", 180}}},
                  {"contents", contents},
                  {"goodslist", {{{"section", {{"title", "蔬菜"}, {"color", "g"}}},
                                  {"items", {{{"foodid", n}, {"foodname", "菠菜"}, {"tags", Json::array()}}}}}}},
                  {"ilike", {{"isShow", true}, {"x", 240}, {"y", 20}, {"title", "喜欢"}}}};
  }
  // This key must equal rootGroupNum above. The group lists page keys such as "p0", and the pages
  // themselves are stored under the same keys.
  groups["1"] = root;
  guide["groups"] = groups;
  guide["pages"] = pages;
  return tavemo::jsonText(guide);
}

void BM_ParseLargeGuide(benchmark::State& state) {
  // Built once outside the loop, so the cost of generating the text is not measured.
  const std::string text = largeGuide();
  for (auto _ : state) {
    auto scene = tavemo::SceneParser::getSceneFromJsonString(text);
    // Comparing the page count also catches a parse that succeeds but drops pages.
    if (!scene || scene->pages.size() != kPages) state.SkipWithError("guide did not parse");
    benchmark::DoNotOptimize(scene);
  }
  // The text size times the iterations lets the library report throughput in bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["document_kB"] = static_cast<double>(text.size()) / 1024;
}
BENCHMARK(BM_ParseLargeGuide)->Unit(benchmark::kMillisecond);

void BM_MeasureEveryRowOfTheGuide(benchmark::State& state) {
  // Parsed once before the loop, so the loop covers only the getSize() calls.
  const auto scene = tavemo::SceneParser::getSceneFromJsonString(largeGuide());
  for (auto _ : state) {
    double height = 0;
    for (const auto& [key, page] : scene->pages)
      for (const auto& content : page.contents) height += content->getSize().height;
    // Using the sum keeps the compiler from dropping the measuring as unused work.
    benchmark::DoNotOptimize(height);
  }
}
BENCHMARK(BM_MeasureEveryRowOfTheGuide)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN because the folders must be set before any benchmark runs.
int main(int argc, char** argv) {
  // Picture lookups read the resources; caches go to a throwaway folder.
  platform::AppFolders::setCurrent(platform::AppFolders::at(std::filesystem::temp_directory_path() / "tavemo-bench-scenes"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
