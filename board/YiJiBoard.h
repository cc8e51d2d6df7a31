#pragma once
// The daily board request of one person: "tavemo.data.getYijiBoard" on the day-stable URL
// with the clock hour among its parameters, answered from the permanent response cache while
// the hour lasts, so the server is asked at most once per person, place and hour.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/BoardQuery.h"
#include "board/YijiBoardContext.h"
#include "platform/http/Call.h"

namespace tavemo {

class YijiBoardDelegate {
 public:
  virtual ~YijiBoardDelegate() = default;
  // Once per start: the new board, or nothing when the request failed.
  virtual void ReceiveYijiBoardData(const std::shared_ptr<YijiBoardContext>& context) = 0;
};

class YiJiBoard : public std::enable_shared_from_this<YiJiBoard> {
 public:
  static constexpr const char* kMethod = "tavemo.data.getYijiBoard";
  static constexpr double kKeepAliveSeconds = 120;
  // A larger answer is no board: it is refused and not kept.
  static constexpr std::size_t kMaxAnswerBytes = 512 * 1024;

  // Sends the request and returns at once.
  // Must be owned by a shared_ptr: the answer holds it weakly.
  void startWithUID(const BoardQuery& query);

  // The item titles joined by "，" and closed by "。"; empty for no items.
  static std::string packedIntoSentence(const Json& items);
  // The board of an answer body, or nothing for a failure, no data, or malformed text.
  static std::shared_ptr<YijiBoardContext> contextFromAnswer(std::string_view body, TimePoint now);
  // The URL the request of these parameters goes to right now.
  static std::string urlFor(const BoardQuery& query);
  // Removes stored board answers of other days than today (their URLs never come again).
  // Answers how many went.
  static std::size_t pruneStoredBoards();

  void requestFinished(const platform::http::Request& request, const platform::http::Response& response);
  void requestFailed(const platform::http::Request& request, const platform::http::Error& error);

  // Not owned.
  std::weak_ptr<YijiBoardDelegate> delegate;
  std::shared_ptr<YijiBoardContext> currentContext;

 private:
  void tell(const std::shared_ptr<YijiBoardContext>& context);

  // The last request sent; an earlier one still delivers its answer.
  std::shared_ptr<platform::http::Call> request_;
};

}  // namespace tavemo
