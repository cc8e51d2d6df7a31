/*
 * Fills in an answer, or the promise of one, which keeps the default status and an empty body and
 * is known by its handler alone.
 */
#include "server/http/HttpResponse.h"

namespace tavemo::server {

HttpResponse HttpResponse::afterBody(std::size_t limit, BodyHandler then) {
  HttpResponse promise;
  promise.afterBodyRead = std::move(then);
  promise.bodyLimit = limit;
  return promise;
}

void HttpResponse::setHeader(std::string name, std::string value) {
  // An exact match is overwritten where it stands, so setting a name twice keeps its place and the
  // last value.
  for (auto& header : headers)
    if (header.first == name) {
      header.second = std::move(value);
      return;
    }
  headers.emplace_back(std::move(name), std::move(value));
}

void HttpResponse::setContent(std::string text, std::string type) {
  body = std::move(text);
  contentType = std::move(type);
}

}  // namespace tavemo::server
