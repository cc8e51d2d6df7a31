/*
 * Rewrites HTML text so that the tree parsed from it nests no deeper than a limit, and measures
 * that depth. A first pass walks the raw text with its own stack of open elements and drops the
 * tags of elements opened past the limit, keeping their content. The result is then parsed with
 * Gumbo and measured, because the parser adds elements that the text pass does not count. A tree
 * that is still too deep is written back as HTML, its deepest elements reduced to their text, and
 * parsed again. The steps share no state: each hands a complete string to the next.
 */
#include "platform/render/HtmlNesting.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>
#include <vector>

#include <gumbo.h>

namespace platform::render {

namespace {

// The cast matters: bytes of UTF-8 text can be negative as char, and passing those to std::isalpha
// is undefined.
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
// The five characters HTML treats as white space; std::isspace would also accept a vertical tab,
// which belongs to a tag name here.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Compares contents, not pointers, and is case-sensitive: `name` must already be lower case, as
// readTag delivers it.
template <std::size_t N>
bool oneOf(const std::string& name, const std::array<const char*, N>& names) {
  return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == n; });
}

// Elements without content, and those the parser closes by itself at their next sibling:
// neither nests.
constexpr std::array<const char*, 16> kVoid = {"area", "base", "br",    "col",  "embed", "hr",     "img",   "input",
                                               "link", "meta", "param", "source", "track", "wbr", "keygen", "frame"};
// These can still add levels the scan does not count: <ul><li><ul><li> is two counted elements but
// four in the tree. limitHtmlNesting leaves room for that.
constexpr std::array<const char*, 16> kSelfClosing = {"p",     "li",    "dt",    "dd", "tr",       "td",
                                                      "th",    "option", "optgroup", "thead", "tbody", "tfoot",
                                                      "rt",    "rp",    "caption", "colgroup"};
// In HTML their content is text up to their end tag (<noscript> is not: the parser runs
// without scripting).
constexpr std::array<const char*, 8> kRawText = {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"};
// In SVG and MathML, these start HTML again and close the foreign elements around them.
constexpr std::array<const char*, 44> kBreakout = {
    "b",  "big", "blockquote", "body", "br",   "center", "code", "dd",    "div",   "dl",  "dt",
    "em", "embed", "h1",       "h2",   "h3",   "h4",     "h5",   "h6",    "head",  "hr",  "i",
    "img", "li", "listing",    "menu", "meta", "nobr",   "ol",   "p",     "pre",   "ruby", "s",
    "small", "span", "strong", "strike", "sub", "sup",   "table", "tt",   "u",     "ul",  "var"};
// Foreign elements whose content is HTML.
constexpr std::array<const char*, 9> kIntegrationPoints = {"foreignobject", "desc", "title", "mi", "mo",
                                                           "mn", "ms", "mtext", "annotation-xml"};

struct Tag {
  std::string name;
  bool closing = false;
  bool selfClosing = false;
  std::size_t end = 0;  // after its '>'
};

// The tag at `at` ("<" or "</" and a letter) as the tokenizer reads it: the name runs to a
// space, '/' or '>', and quotes count only around attribute values.
Tag readTag(std::string_view html, std::size_t at) {
  // The caller has checked that a letter follows "<" or "</", so html[at + 1] exists and the name
  // is not empty. A tag cut off by the end of the page ends at html.size().
  const std::size_t n = html.size();
  Tag tag;
  tag.closing = html[at + 1] == '/';
  std::size_t i = at + (tag.closing ? 2 : 1);
  const std::size_t nameStart = i;
  while (i < n && !isSpace(html[i]) && html[i] != '/' && html[i] != '>') ++i;
  tag.name = lower(html.substr(nameStart, i - nameStart));
  while (i < n) {
    const char c = html[i];
    if (c == '>') {
      tag.end = i + 1;
      return tag;
    }
    if (c == '/') {
      // A slash counts just when '>' follows it directly. In <a href=x/> the slash is part of the
      // unquoted value, so that tag is not self-closing.
      tag.selfClosing = i + 1 < n && html[i + 1] == '>';
      ++i;
      continue;
    }
    if (isSpace(c)) {
      ++i;
      continue;
    }
    // Stepping over one character first guarantees progress even when the name starts with '='.
    ++i;  // an attribute's name; its first character may be '='
    while (i < n && !isSpace(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
    while (i < n && isSpace(html[i])) ++i;
    if (i >= n || html[i] != '=') continue;
    ++i;
    while (i < n && isSpace(html[i])) ++i;
    if (i < n && (html[i] == '"' || html[i] == '\'')) {
      // A '>' inside quotes does not end the tag: <a title="x>y"> is one tag. A quote that is
      // never closed swallows the rest of the page.
      const std::size_t close = html.find(html[i], i + 1);
      i = close == std::string_view::npos ? n : close + 1;
    } else {
      while (i < n && !isSpace(html[i]) && html[i] != '>') ++i;
    }
  }
  tag.end = n;
  return tag;
}

// After the comment at `at` ("<!--"): "<!-->" and "<!--->" end at once.
std::size_t commentEnd(std::string_view html, std::size_t at) {
  // All four characters were matched by the caller, so `start` is at most html.size() and compare
  // cannot throw.
  const std::size_t start = at + 4;
  if (html.compare(start, 1, ">") == 0) return start + 1;
  if (html.compare(start, 2, "->") == 0) return start + 2;
  const std::size_t dashes = html.find("-->", start), bang = html.find("--!>", start);
  // The earlier of the two endings wins: in "<!--a--!>b-->" the comment stops at 9, before the b,
  // not at 13. With neither present it runs to the end of the page.
  return std::min(dashes == std::string_view::npos ? html.size() : dashes + 3,
                  bang == std::string_view::npos ? html.size() : bang + 4);
}

// Case-insensitive search for "</name" ending the raw text of `name`.
std::size_t findEndTag(std::string_view html, std::size_t from, const std::string& name) {
  // `name` must be lower case. The character after it is checked too, so "</styles>" does not end
  // a <style>. The result is the position of the '<', leaving the end tag itself for the caller to
  // read.
  for (std::size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 2)) {
    const std::size_t after = i + 2 + name.size();
    if (lower(html.substr(i + 2, name.size())) == name &&
        (after >= html.size() || isSpace(html[after]) || html[after] == '/' || html[after] == '>'))
      return i;
  }
  return html.size();
}

std::size_t afterNext(std::string_view html, std::string_view what, std::size_t from) {
  const std::size_t at = html.find(what, from);
  return at == std::string_view::npos ? html.size() : at + what.size();
}

// Copies the page while following which elements are open, leaving out the tags of those opened
// when maxDepth are already kept. With maxDepth 2, <div><div><div>x</div></div></div> becomes
// <div><div>x</div></div>: the third div is tracked but not written, so its end tag is recognised
// and dropped too. A page that stays within the limit comes back byte for byte.
std::string scan(std::string_view html, int maxDepth) {
  struct Open {
    std::string name;
    // Whether its start tag was written; its own end tag follows the same choice.
    bool kept;
    bool foreign;  // its content is SVG or MathML
  };
  // Stray end tags are looked for this far down the open elements, no further.
  constexpr std::size_t kSearch = 64;
  // Innermost element last. Kept elements sit at the front: once one is refused, `kept` stays at
  // maxDepth until that one is popped, so nothing opened inside it is kept either.
  std::vector<Open> open;
  int kept = 0;
  // Closes everything from index `from` up. `kept` must fall along with the stack, or later
  // siblings would be refused too early.
  auto pop = [&](std::size_t from) {
    for (std::size_t j = from; j < open.size(); ++j) kept -= open[j].kept ? 1 : 0;
    open.resize(from);
  };
  std::string out;
  // Enough for the whole result, since the output is made of pieces of the input in their order.
  out.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t lt = html.find('<', i);
    out.append(html.substr(i, (lt == std::string_view::npos ? html.size() : lt) - i));
    if (lt == std::string_view::npos) break;
    i = lt;
    const bool foreign = !open.empty() && open.back().foreign;
    // '\0' stands for the end of the page, so a final "<" goes through as text and a final "</" is
    // passed over to the end.
    const char next = i + 1 < html.size() ? html[i + 1] : '\0';
    const char third = i + 2 < html.size() ? html[i + 2] : '\0';
    std::size_t passOver = 0;  // comments, doctypes and the like: as they stand
    if (html.compare(i, 4, "<!--") == 0) passOver = commentEnd(html, i);
    else if (foreign && html.compare(i, 9, "<![CDATA[") == 0) passOver = afterNext(html, "]]>", i + 9);
    else if (next == '!' || next == '?' || (next == '/' && !isAlpha(third))) passOver = afterNext(html, ">", i + 2);
    else if (!isAlpha(next) && next != '/') passOver = i + 1;  // "a < b"
    // Each case above yields at least i + 1, so zero can only mean that a tag starts here.
    if (passOver) {
      out.append(html.substr(i, passOver - i));
      i = passOver;
      continue;
    }
    const Tag tag = readTag(html, i);
    // The tag as written, so that case and attributes reach the output unchanged.
    const std::string_view text = html.substr(i, tag.end - i);
    i = tag.end;
    const std::string& name = tag.name;
    if (tag.closing) {
      // Elements opened after this one are closed with it.
      const std::size_t limit = open.size() > kSearch ? open.size() - kSearch : 0;
      // With 70 elements open the limit is 6, so indexes 69 down to 6 are compared and k ends as 7
      // or more on a match. The cap keeps many stray end tags on a deep stack from costing time
      // proportional to the depth each. End tags such as </li> usually land in the stray case as
      // well, because HTML <li> is never pushed.
      std::size_t k = open.size();
      while (k > limit && open[k - 1].name != name) --k;
      if (k == limit) {
        out.append(text);  // stray: the parser ignores it
        continue;
      }
      // Read before the pop, which destroys the entry.
      const bool wasKept = open[k - 1].kept;
      pop(k - 1);
      if (wasKept) out.append(text);
      continue;
    }
    bool inForeign = foreign;
    if (inForeign && oneOf(name, kBreakout)) {
      std::size_t k = open.size();
      while (k > 0 && open[k - 1].foreign) --k;
      // Stops at the nearest element with HTML content, so a <div> inside <foreignObject> does not
      // close the surrounding <svg>.
      pop(k);
      inForeign = false;
    }
    // What "/>" means depends on where the tag stands: <path/> inside an <svg> opens nothing,
    // while <div/> in HTML opens an element, because the parser ignores that slash.
    bool opens = true;
    bool opensForeign = inForeign ? !oneOf(name, kIntegrationPoints) : name == "svg" || name == "math";
    if (inForeign) {
      opens = !tag.selfClosing;
    } else if (name == "plaintext") {
      // Nothing ends <plaintext>, so the rest of the page is copied from the tag's own '<', and
      // scanning stops.
      out.append(html.substr(i - text.size()));
      break;
    } else if (oneOf(name, kRawText)) {
      // The content is copied without looking for tags, so a "<div>" in a script string is not
      // counted. The element is not pushed; its end tag is read on the next turn and normally
      // passes as stray.
      const std::size_t close = findEndTag(html, i, name);
      out.append(text);
      out.append(html.substr(i, close - i));
      i = close;
      continue;
    } else if (oneOf(name, kVoid) || oneOf(name, kSelfClosing) || (opensForeign && tag.selfClosing)) {
      opens = false;
    }
    if (!opens) {
      out.append(text);
      continue;
    }
    const bool keep = kept < maxDepth;
    open.push_back({name, keep, opensForeign});
    if (keep) {
      ++kept;
      out.append(text);
    }
  }
  return out;
}

// The parsed tree ------------------------------------------------------------------------

struct OutputDeleter {
  // parse changes nothing but the error limit, so the default options carry the deallocator that
  // matches its allocator.
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using Parsed = std::unique_ptr<GumboOutput, OutputDeleter>;

// The page engine parses with the default options; only the error list differs here, which
// costs time and memory growing with the depth and does not change the tree.
Parsed parse(std::string_view html) {
  // The tree keeps pointers into `html` for its original tag text, so the buffer must outlive any
  // use of those.
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  return Parsed(gumbo_parse_with_options(&options, html.data(), html.size()));
}

// Null for text and comments; depthOf also relies on this to tell elements from other nodes.
const GumboVector* childrenOf(const GumboNode* node) {
  if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
  if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) return &node->v.element.children;
  return nullptr;
}

const GumboNode* childAt(const GumboVector* children, unsigned i) {
  return static_cast<const GumboNode*>(children->data[i]);
}

// Counts elements alone, the document being 0: for <div><b>x</b></div> the parser adds <html> and
// <body>, so <b> is at 4. The explicit stack keeps a very deep tree from exhausting the call
// stack.
int depthOf(const GumboNode* document) {
  int deepest = 0;
  std::vector<std::pair<const GumboNode*, int>> pending{{document, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    if (const GumboVector* children = childrenOf(node))
      for (unsigned i = 0; i < children->length; ++i)
        if (childrenOf(childAt(children, i))) pending.emplace_back(childAt(children, i), depth + 1);
  }
  return deepest;
}

// The namespace matters: an SVG <style> has the same tag value as the HTML one, but its text is
// parsed and written as ordinary text.
bool isHtml(const GumboElement& e, GumboTag tag) { return e.tag_namespace == GUMBO_NAMESPACE_HTML && e.tag == tag; }

bool isVoid(const GumboElement& e) {
  static constexpr GumboTag kTags[] = {GUMBO_TAG_AREA,   GUMBO_TAG_BASE,  GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
                                       GUMBO_TAG_BR,     GUMBO_TAG_COL,   GUMBO_TAG_EMBED,    GUMBO_TAG_FRAME,
                                       GUMBO_TAG_HR,     GUMBO_TAG_IMG,   GUMBO_TAG_INPUT,    GUMBO_TAG_KEYGEN,
                                       GUMBO_TAG_LINK,   GUMBO_TAG_META,  GUMBO_TAG_PARAM,    GUMBO_TAG_SOURCE,
                                       GUMBO_TAG_TRACK,  GUMBO_TAG_WBR};
  return std::any_of(std::begin(kTags), std::end(kTags), [&e](GumboTag t) { return isHtml(e, t); });
}

// Elements whose text is written as it stands.
bool holdsRawText(const GumboElement& e) {
  static constexpr GumboTag kTags[] = {GUMBO_TAG_SCRIPT,  GUMBO_TAG_STYLE,    GUMBO_TAG_XMP,      GUMBO_TAG_IFRAME,
                                       GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_PLAINTEXT};
  return std::any_of(std::begin(kTags), std::end(kTags), [&e](GumboTag t) { return isHtml(e, t); });
}

std::string tagName(const GumboElement& e) {
  if (e.tag_namespace == GUMBO_NAMESPACE_SVG)
    if (const char* svg = gumbo_normalize_svg_tagname(&e.original_tag)) return svg;
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  // A copy, because the next call narrows the piece in place, from the whole tag to its name:
  // <my-box a="1"> becomes my-box.
  GumboStringPiece name = e.original_tag;
  gumbo_tag_from_original_text(&name);
  return lower({name.data, name.length});
}

// Gumbo splits the prefix off into the namespace; without putting it back, xlink:href would be
// written as a plain href.
std::string attributeName(const GumboAttribute& a) {
  switch (a.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      return std::string("xlink:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XML:
      return std::string("xml:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      return std::string(a.name) == "xmlns" ? "xmlns" : std::string("xmlns:") + a.name;
    default:
      return a.name;
  }
}

// The tree holds decoded text, so a "&lt;" from the page is a bare '<' here and would start a tag
// when parsed again. Inside the double-quoted attributes just '&' and '"' need escaping.
void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<' && !attribute) out += "&lt;";
    else if (c == '>' && !attribute) out += "&gt;";
    else if (c == '"' && attribute) out += "&quot;";
    else out += c;
  }
}

// The text below an element too deep to keep, without scripts, styles and comments.
void appendTextOf(std::string& out, const GumboNode* root) {
  std::vector<const GumboNode*> pending{root};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
      appendEscaped(out, node->v.text.text, false);
      continue;
    }
    const GumboVector* children = childrenOf(node);
    if (!children || node->type == GUMBO_NODE_TEMPLATE || holdsRawText(node->v.element)) continue;
    // Pushed in reverse so that they come off the stack in document order.
    for (unsigned i = children->length; i > 0; --i) pending.push_back(childAt(children, i - 1));
  }
}

void write(std::string& out, const GumboNode* node, int depth, int maxDepth, bool rawText);

void writeChildren(std::string& out, const GumboVector* children, int depth, int maxDepth, bool rawText) {
  for (unsigned i = 0; i < children->length; ++i) write(out, childAt(children, i), depth, maxDepth, rawText);
}

// Recursion stops one level past maxDepth, where appendTextOf takes over with its own stack, so
// the call depth is bounded however deep the tree is.
void write(std::string& out, const GumboNode* node, int depth, int maxDepth, bool rawText) {
  switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
      // Script and style text was never decoded by the parser; escaping it would turn && into
      // &amp;&amp; for good.
      if (rawText) out += node->v.text.text;
      else appendEscaped(out, node->v.text.text, false);
      return;
    case GUMBO_NODE_COMMENT:
      return;
    case GUMBO_NODE_DOCUMENT:
      writeChildren(out, &node->v.document.children, depth + 1, maxDepth, false);
      return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      break;
  }
  // The document is 0 and <html> is 1, so elements at 1 to maxDepth keep their tags. An <img> or
  // <br> beyond that leaves nothing behind.
  if (depth > maxDepth) {
    appendTextOf(out, node);
    return;
  }
  const GumboElement& e = node->v.element;
  const std::string name = tagName(e);
  out += '<' + name;
  for (unsigned i = 0; i < e.attributes.length; ++i) {
    const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
    out += ' ' + attributeName(*a) + "=\"";
    appendEscaped(out, a->value, true);
    out += '"';
  }
  const bool foreign = e.tag_namespace != GUMBO_NAMESPACE_HTML;
  // Limited to foreign elements, as "/>" would not close an ordinary HTML element when the result
  // is parsed.
  if (foreign && e.children.length == 0) {
    out += "/>";
    return;
  }
  out += '>';
  // An end tag would do harm here: the parser reads </br> as another <br>.
  if (isVoid(e)) return;
  // The parser drops a newline just after these start tags.
  if ((isHtml(e, GUMBO_TAG_PRE) || isHtml(e, GUMBO_TAG_TEXTAREA) || isHtml(e, GUMBO_TAG_LISTING)) &&
      e.children.length > 0 && childAt(&e.children, 0)->type != GUMBO_NODE_ELEMENT &&
      childAt(&e.children, 0)->v.text.text[0] == '\n')
    out += '\n';
  writeChildren(out, &e.children, depth + 1, maxDepth, holdsRawText(e));
  out += "</" + name + '>';
}

std::string serialize(const GumboOutput& output, int maxDepth) {
  std::string out;
  const GumboDocument& document = output.document->v.document;
  // The doctype has to survive the rewrite, since it decides between quirks and standards mode.
  if (document.has_doctype) {
    out += std::string("<!DOCTYPE ") + document.name;
    if (*document.public_identifier) out += std::string(" PUBLIC \"") + document.public_identifier + '"';
    else if (*document.system_identifier) out += " SYSTEM";
    if (*document.system_identifier) out += std::string(" \"") + document.system_identifier + '"';
    out += '>';
  }
  write(out, output.document, 0, maxDepth, false);
  return out;
}

}  // namespace

// Even an empty page gives 2, as the parser supplies <html>, <head> and <body>.
int parsedHtmlDepth(std::string_view html) { return depthOf(parse(html)->document); }

// With maxDepth 100 the tree may reach 202: a hundred nested <ul><li> pairs make 200 levels, plus
// <html> and <body>, and pass unchanged. Nested tables can exceed this, since <tbody>, <tr> and
// <td> add three uncounted levels to each table, and are then cut by serialize.
std::string limitHtmlNesting(std::string_view html, int maxDepth) {
  std::string page = scan(html, maxDepth);
  // Room for <html>, <body>, the elements the parser adds on its own and those the scan
  // takes as closed by their next sibling.
  const int treeDepth = 2 * maxDepth + 2;
  // Writing a tree out and parsing it again gives the same tree but for rare repairs the
  // parser makes; a page that still comes out too deep after a few rounds is not shown.
  for (int round = 0; round < 3; ++round) {
    Parsed parsed = parse(page);
    if (depthOf(parsed->document) <= treeDepth) return page;
    // serialize still reads tag names out of the old `page` through the tree, so the old text may
    // be replaced only once the new string is complete.
    page = serialize(*parsed, treeDepth);
  }
  return "<p>页面过于复杂，无法显示。</p>";
}

}  // namespace platform::render
