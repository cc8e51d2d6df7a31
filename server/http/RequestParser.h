#pragma once
// One request as it arrives, on Beast's parser: the line and the fields as sent (counted,
// so a head cannot carry more of them than allowed), and the body kept or dropped as the
// front end says. A Transfer-Encoding other than plain "chunked" is refused: the parser
// would take such a body's length for nothing and read its bytes as the next request.
// Included by the front end only: Beast is slow to compile.

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tavemo::server {

class RequestParser final : public boost::beast::http::basic_parser<true> {
 public:
  using error_code = boost::beast::error_code;
  using string_view = boost::beast::string_view;

  explicit RequestParser(std::size_t maxFields) : maxFields_(maxFields) {}

  std::string method;
  std::string target;
  int version = 11;  // 10 for HTTP/1.0
  std::vector<std::pair<std::string, std::string>> headers;
  // Body bytes go here while `keepBody` is set, and nowhere otherwise.
  bool keepBody = false;
  std::string body;

 private:
  void on_request_impl(boost::beast::http::verb, string_view methodText, string_view targetText, int sentVersion,
                       error_code&) override {
    version = sentVersion;
    method.assign(methodText.data(), methodText.size());
    target.assign(targetText.data(), targetText.size());
  }
  void on_response_impl(int, string_view, int, error_code&) override {}
  void on_field_impl(boost::beast::http::field name, string_view nameText, string_view value,
                     error_code& ec) override {
    // Trailers count against the same bound.
    if (++fields_ > maxFields_) {
      ec = boost::beast::http::error::header_limit;
      return;
    }
    if (headDone_) return;
    if (name == boost::beast::http::field::transfer_encoding && !boost::beast::iequals(trimmed(value), "chunked")) {
      ec = boost::beast::http::error::bad_transfer_encoding;
      return;
    }
    headers.emplace_back(std::string(nameText.data(), nameText.size()), std::string(value.data(), value.size()));
  }
  void on_header_impl(error_code&) override { headDone_ = true; }
  void on_body_init_impl(boost::optional<std::uint64_t> const&, error_code&) override {}
  std::size_t on_body_impl(string_view bytes, error_code&) override { return take(bytes); }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, string_view bytes, error_code&) override { return take(bytes); }
  void on_finish_impl(error_code&) override {}

  std::size_t take(string_view bytes) {
    if (keepBody) body.append(bytes.data(), bytes.size());
    return bytes.size();
  }
  static string_view trimmed(string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  }

  const std::size_t maxFields_;
  std::size_t fields_ = 0;
  bool headDone_ = false;
};

}  // namespace tavemo::server
