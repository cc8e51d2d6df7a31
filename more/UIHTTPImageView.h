#pragma once
// An image view that fetches its picture from a URL, into a file or through the HTTP
// client's shared download cache. Only an HTTP 200 answer that decodes changes the picture;
// anything else keeps what is shown (the placeholder) and tells nobody.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/Call.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

class UIHTTPImageView;

class UIHTTPImageViewDelegate {
 public:
  virtual ~UIHTTPImageViewDelegate() = default;
  virtual void imageLoadedBy(UIHTTPImageView& imageView) = 0;
};

class UIHTTPImageView : public platform::ui::ImageView {
 public:
  using ImageView::ImageView;

  // Cancels the running fetch (no callbacks), shows the placeholder when one is given and
  // fetches the URL: into `localFile` when given, else through the shared download cache.
  void setImageWithURL(const std::string& url, const std::optional<std::filesystem::path>& localFile,
                       std::shared_ptr<platform::render::Image> placeholder);
  void setImageWithURL(const std::string& url, std::shared_ptr<platform::render::Image> placeholder);

  // Not owned; cleared by its owner before it goes.
  void setDelegate(UIHTTPImageViewDelegate* delegate) { delegate_ = delegate; }
  const std::optional<std::filesystem::path>& localFilename() const { return localFilename_; }
  bool isLoading() const { return request_ && !request_.get()->isFinished(); }
  // Tests and tools may use a client of their own.
  void setHttpClient(platform::http::HttpClient* client) { client_ = client; }
  const char* className() const override { return "UIHTTPImageView"; }

 private:
  void finished(const platform::http::Response& response);

  platform::http::ScopedCall request_;  // cancelled when the view goes away
  std::optional<std::filesystem::path> localFilename_;
  UIHTTPImageViewDelegate* delegate_ = nullptr;
  platform::http::HttpClient* client_ = nullptr;
};

}  // namespace tavemo
