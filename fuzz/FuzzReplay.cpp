// Replays each harness's corpus (its seeds and the inputs runs found worth keeping) through
// the harness, as an ordinary test: every input must run to its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <FuzzHarnesses.h>  // made by the build, in its folder

// Test names say which harness.
void PrintTo(const FuzzHarness& harness, std::ostream* out) { *out << harness.name; }

namespace {

class FuzzReplay : public ::testing::TestWithParam<FuzzHarness> {};

TEST_P(FuzzReplay, EveryInputOfTheCorpusRunsToItsEnd) {
  const std::filesystem::path corpus = std::filesystem::path(TAVEMO_FUZZ_CORPORA) / GetParam().name;
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(corpus))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty()) << "no seeds in " << corpus;
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(GetParam().run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzReplay, ::testing::ValuesIn(kFuzzHarnesses),
                         [](const ::testing::TestParamInfo<FuzzHarness>& info) { return std::string(info.param.name); });

}  // namespace
