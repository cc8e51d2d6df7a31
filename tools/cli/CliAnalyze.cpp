// tavemo-cli analyze: classify an answer text or re-classify a score string, as the app does.

#include <cstdio>
#include <optional>
#include <string>

#include "common/Json.h"
#include "constitution/TizhiAnalyze.h"
#include "tools/cli/CliCommand.h"

namespace tavemo::cli {
namespace {

constexpr const char* kUsage = "analyze --gender 1|2 (--answers 'ID:INDEX,…' | --scores 'A:75,B:0,…')";

// Returns 1 for a bad value, so that callers can return the call itself; a wrong command line
// gives 2 instead.
int fail(const char* message) {
  std::fprintf(stderr, "tavemo-cli analyze: %s\n", message);
  return 1;
}

int analyze(const Args& args) {
  std::string gender = flagValue(args, "--gender");
  bool byAnswers = hasFlag(args, "--answers");
  bool byScores = hasFlag(args, "--scores");
  // Equal flags mean both sources or neither were given, and exactly one is needed.
  if ((gender != "1" && gender != "2") || byAnswers == byScores) {
    std::fprintf(stderr, "usage: tavemo-cli %s\n", kUsage);
    return 2;
  }

  std::optional<TizhiAnalyzeResult> result;
  if (byAnswers) {
    auto answers = TizhiAnalyze::parseAnswerText(flagValue(args, "--answers"));
    if (!answers) return fail("malformed answer text: pieces must be ID:INDEX with ids 1-67, indexes 0-4, each id once");
    // Well-formed text can still lack questions, so completeness is checked before anything is
    // classified.
    if (!TizhiAnalyze::isCompleteAnswerSet(*answers))
      return fail("incomplete answer set: the 60 questions one person is asked, with exactly one of 45 and 46");
    result = TizhiAnalyze(*answers, gender == "1" ? 1 : 2).results();
  } else {
    result = TizhiAnalyze::analyzeScoreString(flagValue(args, "--scores"), gender == "1" ? 1 : 2);
    if (!result) return fail("malformed score string: nine pieces CODE:NUMBER, codes A-I each once");
  }
  // Matters for the answer path, where results() may come back empty; the score path has already
  // returned by now.
  if (!result) return fail("no result");
  std::printf("%s\n", jsonText(result->toJson()).c_str());
  return 0;
}

// Constructing this object at start-up puts the command in the registry that main searches, so no
// other list needs an entry.
CommandRegistrar analyzeCommand("analyze", kUsage, analyze);

}  // namespace
}  // namespace tavemo::cli
