#pragma once
// The one way text from outside (answers, documents, stored files) becomes a JSON tree.
// Copying, dumping and comparing a tree recurse once per level, so a tree deeper than the
// limit is never built: such text, and text beyond the size limit, is refused as malformed.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

struct JsonLimits {
  std::size_t depth = 64;          // nested arrays and objects; real documents stay under 10
  std::size_t bytes = 32u << 20;   // the largest content file anything here reads
};

namespace detail {

// Builds the tree through nlohmann's own builder and stops at the first level too deep.
template <class BasicJson>
class BoundedJsonBuilder {
 public:
  using number_integer_t = typename BasicJson::number_integer_t;
  using number_unsigned_t = typename BasicJson::number_unsigned_t;
  using number_float_t = typename BasicJson::number_float_t;
  using string_t = typename BasicJson::string_t;
  using binary_t = typename BasicJson::binary_t;

  BoundedJsonBuilder(BasicJson& root, std::size_t depthLimit) : dom_(root, false), depthLimit_(depthLimit) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  bool key(string_t& v) { return dom_.key(v); }
  bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
  bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
  bool end_object() { --depth_; return dom_.end_object(); }
  bool end_array() { --depth_; return dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
    return dom_.parse_error(position, token, ex);
  }

 private:
  bool enter() { return ++depth_ <= depthLimit_; }

  nlohmann::detail::json_sax_dom_parser<BasicJson> dom_;
  std::size_t depthLimit_;
  std::size_t depth_ = 0;
};

}  // namespace detail

// The tree of `text`, or nothing when it is malformed, deeper or larger than `limits`.
template <class BasicJson = nlohmann::json>
std::optional<BasicJson> parseBoundedJson(std::string_view text, JsonLimits limits = {}) {
  if (text.size() > limits.bytes) return std::nullopt;
  BasicJson value;
  detail::BoundedJsonBuilder<BasicJson> builder(value, limits.depth);
  try {
    if (!BasicJson::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  return value;
}

}  // namespace platform
