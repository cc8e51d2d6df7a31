/*
 * Copies a page's HTML in one pass, leaving out start tags that would open an element below the
 * allowed depth, together with their end tags. Small scanners find where a tag or a raw text
 * element ends, and name tables say which elements count towards depth. The main loop keeps a
 * stack of open elements, including those left out, so that an end tag can be matched to the fate
 * of its start tag. Text, comments and declarations pass through unchanged.
 */
#include "platform/render/HtmlNesting.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace platform::render {

namespace {

// The cast matters here and in lower(): a byte of UTF-8 text can be a negative char, which the
// cctype functions do not accept.
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A linear, case-sensitive comparison, so the name has to be in lower case already, as the tables
// are.
template <std::size_t N>
bool oneOf(const std::string& name, const std::array<const char*, N>& names) {
  return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == n; });
}

// Elements without content, and those the parser closes by itself at their next sibling:
// neither nests.
constexpr std::array<const char*, 16> kVoid = {"area", "base", "br",    "col",  "embed", "hr",     "img",   "input",
                                               "link", "meta", "param", "source", "track", "wbr", "keygen", "frame"};
// Counting these would make a long list with no end tags look deep: 600 bare <li> would use up a
// limit of 512. As they are not put on the stack, their end tags find no match there and are
// copied like stray ones.
constexpr std::array<const char*, 16> kSelfClosing = {"p",     "li",    "dt",    "dd", "tr",       "td",
                                                      "th",    "option", "optgroup", "thead", "tbody", "tfoot",
                                                      "rt",    "rp",    "caption", "colgroup"};
// Their content is text up to their end tag.
constexpr std::array<const char*, 6> kRawText = {"script", "style", "textarea", "title", "xmp", "noscript"};

// Position after the '>' that ends the tag starting at `from`, quotes respected.
std::size_t tagEnd(std::string_view html, std::size_t from) {
  // Holds the quote character that is open, or 0 outside quotes. In <a title="x>y"> the first '>'
  // is skipped and the position after the second is returned; a tag that is not finished runs to
  // the end of the text.
  char quote = 0;
  for (std::size_t i = from; i < html.size(); ++i) {
    char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return html.size();
}

// Case-insensitive search for "</name".
std::size_t findEndTag(std::string_view html, std::size_t from, const std::string& name) {
  for (std::size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 2))
    if (lower(html.substr(i + 2, name.size())) == name) return i;
  return html.size();
}

}  // namespace

std::string limitHtmlNesting(std::string_view html, int maxDepth) {
  struct Open {
    std::string name;
    bool kept;
  };
  // Stray end tags are looked for this far down the open elements, no further.
  constexpr std::size_t kSearch = 64;
  // An entry is pushed for a dropped element too. Kept entries lie below the dropped ones, because
  // dropping starts when the limit is reached and closing removes entries from the top. `kept` is
  // the number of entries whose flag is set.
  std::vector<Open> open;
  int kept = 0;
  std::string out;
  out.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t lt = html.find('<', i);
    out.append(html.substr(i, (lt == std::string_view::npos ? html.size() : lt) - i));
    if (lt == std::string_view::npos) break;
    i = lt;
    // Tags inside a comment must not touch the stack, so the comment is copied whole, to the end
    // of the text if it is not closed.
    if (html.compare(i, 4, "<!--") == 0) {
      std::size_t end = html.find("-->", i + 4);
      end = end == std::string_view::npos ? html.size() : end + 3;
      out.append(html.substr(i, end - i));
      i = end;
      continue;
    }
    const bool closing = i + 1 < html.size() && html[i + 1] == '/';
    const std::size_t nameStart = i + (closing ? 2 : 1);
    if (nameStart >= html.size() || !isAlpha(html[nameStart])) {
      // Not a tag ("a < b", "<!doctype", "<?xml"): as it stands.
      std::size_t end = nameStart < html.size() && (html[nameStart] == '!' || html[nameStart] == '?')
                            ? tagEnd(html, nameStart)
                            : i + 1;
      out.append(html.substr(i, end - i));
      i = end;
      continue;
    }
    std::size_t nameEnd = nameStart;
    while (nameEnd < html.size() && (std::isalnum(static_cast<unsigned char>(html[nameEnd])) || html[nameEnd] == '-'))
      ++nameEnd;
    const std::string name = lower(html.substr(nameStart, nameEnd - nameStart));
    const std::size_t end = tagEnd(html, nameEnd);
    const std::string_view tag = html.substr(i, end - i);
    i = end;
    if (closing) {
      // Elements opened after this one are closed with it.
      std::size_t limit = open.size() > kSearch ? open.size() - kSearch : 0;
      // k ends one past the matching entry, or at limit when the search finds none. With div, b, i
      // open, </div> stops at k = 1: all three entries go, and the one end tag is copied if the
      // div was kept.
      std::size_t k = open.size();
      while (k > limit && open[k - 1].name != name) --k;
      if (k == limit) {
        out.append(tag);  // stray: the parser ignores it
        continue;
      }
      const bool wasKept = open[k - 1].kept;
      // The count has to be lowered before the resize, while the flags of the entries being closed
      // can still be read.
      for (std::size_t j = k - 1; j < open.size(); ++j) kept -= open[j].kept ? 1 : 0;
      open.resize(k - 1);
      if (wasKept) out.append(tag);
      continue;
    }
    // Markup inside a script or title must not count as elements. i is left on the end tag, which
    // the next round finds unmatched on the stack and copies.
    if (oneOf(name, kRawText)) {
      const std::size_t close = findEndTag(html, i, name);
      out.append(tag);
      out.append(html.substr(i, close - i));
      i = close;
      continue;
    }
    const bool selfClosed = tag.size() >= 2 && tag[tag.size() - 2] == '/';
    if (selfClosed || oneOf(name, kVoid) || oneOf(name, kSelfClosing)) {
      out.append(tag);
      continue;
    }
    // With a limit of 2, <div><div><div>x</div></div></div> becomes <div><div>x</div></div>: the
    // third start tag and the first end tag are left out.
    const bool keep = kept < maxDepth;
    open.push_back({name, keep});
    if (keep) {
      ++kept;
      out.append(tag);
    }
  }
  return out;
}

}  // namespace platform::render
