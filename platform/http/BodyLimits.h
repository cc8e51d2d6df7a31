#pragma once
// The largest body, counted after decompression, that the client accepts for each kind of
// request. A body that grows past its limit is stopped there and the request fails.

#include <cstddef>

namespace platform::http {

enum class BodyKind {
  Json,      // answers of an API
  Picture,   // images, into memory or a file
  Page,      // web pages
  Document,  // large structured documents
};

struct BodyLimits {
  std::size_t json = 8u << 20;
  std::size_t picture = 4u << 20;
  std::size_t page = 2u << 20;
  std::size_t document = 2u << 20;

  std::size_t of(BodyKind kind) const {
    switch (kind) {
      case BodyKind::Json: return json;
      case BodyKind::Picture: return picture;
      case BodyKind::Page: return page;
      case BodyKind::Document: return document;
    }
    return json;
  }
};

}  // namespace platform::http
