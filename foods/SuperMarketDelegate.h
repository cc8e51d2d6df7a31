#pragma once
// Receivers of a SuperMarket's list answers and icon arrivals. Every operation has an empty
// default, so a receiver implements only what it needs.

#include "common/Json.h"
#include "platform/http/Response.h"
#include "platform/ui/views/IndexPath.h"

namespace tavemo {

class SuperMarketDelegate {
 public:
  virtual ~SuperMarketDelegate() = default;
  // The answer's "data", as it came.
  virtual void supermarketReceiveListData(const Json& data) {}
  // The transport error, or null for an answer that was not a success.
  virtual void supermarketConnectionError(const platform::http::Error* error) {}
};

class SuperMarketIconDownloadDelegate {
 public:
  virtual ~SuperMarketIconDownloadDelegate() = default;
  virtual void supermarketDownloadIconDone(platform::ui::IndexPath indexPath) {}
  virtual void supermarketDownloadIconWentWrong(platform::ui::IndexPath indexPath) {}
};

}  // namespace tavemo
