#pragma once
// The small pages the app's More screen opens in its web view: feedback (a form), about,
// the microblog and useful links, each reached by a signed link, and the pages that answer
// a feedback post or refuse a link that does not check. Written for a phone 320 points wide,
// with no resource from elsewhere (no remote pictures, scripts or fonts).

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "server/rules/FeedbackStore.h"

namespace tavemo::server {

class MobilePages {
 public:
  using Fields = std::map<std::string, std::string>;

  enum class Kind { Feedback, About, Weibo, Links };
  struct Page {
    Kind kind;
    const char* path;
    const char* method;  // the method its links are signed with
    const char* title;
  };

  static constexpr const char* kFeedbackPath = "/kx/feedback";
  // A feedback post's whole body: ten thousand Chinese characters, escaped, fit with room.
  static constexpr std::size_t kMaxFeedbackForm = 256 * 1024;

  static const std::array<Page, 4>& pages();
  // The page served at `path`, or null.
  static const Page* pageAt(std::string_view path);

  // The page a checked link opens. `signedFields` go into the feedback form as hidden
  // inputs; `version` is the app's current version.
  static std::string page(const Page& page, const Fields& signedFields, const std::string& version);
  // The feedback form, with a note above it and what was typed before (empty when first shown).
  static std::string feedbackForm(const Fields& signedFields, const std::string& note = {},
                                  const std::string& content = {}, const std::string& contact = {});
  // The thank-you page, quoting what was sent.
  static std::string thanks(const Feedback& feedback);
  // The page of a refused request: why, and what to do.
  static std::string refusal(const std::string& reason);
};

}  // namespace tavemo::server
