/*
 * Splits a request's target and looks values up in its head. setTarget() has to run before
 * queryParameter(), which reads the `query` it fills. The header lookups ignore case in names and
 * give "" for a missing header as well as for an empty one, so only hasHeader() tells the two
 * apart.
 */
#include "server/http/HttpRequest.h"

#include <strings.h>

#include "common/TextConventions.h"
#include "common/URLFormat.h"

namespace tavemo::server {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  // The sizes are compared first: strncasecmp stops after a.size() bytes and would take a longer
  // `b` that begins with `a` for equal.
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void HttpRequest::setTarget(std::string text) {
  target = std::move(text);
  // Only the first "?" splits: "/a?x=1?y" gives the path "/a" and the query "x=1?y". "/a?" leaves
  // an empty query, "/a" none.
  auto q = target.find('?');
  path = target.substr(0, q);
  if (q == std::string::npos) query.reset();
  else query = target.substr(q + 1);
}

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (sameName(key, name)) return value;
  return {};
}

std::string HttpRequest::lastHeader(std::string_view name) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    if (sameName(it->first, name)) return it->second;
  return {};
}

bool HttpRequest::hasHeader(std::string_view name) const {
  for (const auto& header : headers)
    if (sameName(header.first, name)) return true;
  return false;
}

bool HttpRequest::isChunked() const { return header("Transfer-Encoding").find("chunked") != std::string::npos; }

bool HttpRequest::hasBody() const {
  // Without hasHeader() a missing length would read as "", which is not "0", and count as a body.
  return isChunked() || (hasHeader("Content-Length") && header("Content-Length") != "0");
}

std::string HttpRequest::queryParameter(std::string_view name) const {
  if (!query) return {};
  // The first field whose decoded name matches decides, even when its value is empty or cannot be
  // decoded.
  for (const std::string& piece : split(*query, "&")) {
    auto eq = piece.find('=');
    auto key = formUnescape(std::string_view(piece).substr(0, eq));
    if (!key || *key != name) continue;
    if (eq == std::string::npos) return {};
    return formUnescape(std::string_view(piece).substr(eq + 1)).value_or(std::string());
  }
  return {};
}

}  // namespace tavemo::server
