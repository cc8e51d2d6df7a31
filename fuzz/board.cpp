// The board's answer ("tavemo.data.getYijiBoard"): read into a board, then weighed against
// the board on screen as a reload does.

#include "board/BoardAnswerRule.h"
#include "board/YiJiBoard.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Clock.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::sandbox();
  const auto now = platform::Clock::currentTime();
  auto shown = YiJiBoard::contextFromAnswer(R"({"status":"success","data":{"city":"杭州"}})", now);
  auto answer = YiJiBoard::contextFromAnswer(fuzz::text(data, size), now);
  BoardAnswerRule::onAnswer(shown.get(), answer.get(), now);
  BoardAnswerRule::onAnswer(nullptr, answer.get(), now);
  if (answer) YiJiBoard::packedIntoSentence(answer->yiContent);
  return 0;
}
