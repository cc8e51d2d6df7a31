#include "more/UIHTTPImageView.h"

#include "platform/render/Image.h"

namespace tavemo {

using platform::http::CachePolicy;
using platform::http::Request;
using platform::http::Response;
using platform::render::Image;

void UIHTTPImageView::setImageWithURL(const std::string& url, const std::optional<std::filesystem::path>& localFile,
                                      std::shared_ptr<Image> placeholder) {
  request_.reset();
  localFilename_ = localFile;
  if (placeholder) setImage(std::move(placeholder));
  Request request(url, platform::http::BodyKind::Picture);
  if (localFile) {
    request.downloadPath = *localFile;
  } else {
    request.cachePolicy = CachePolicy::StoredElseLoad;
  }
  platform::http::Callbacks callbacks;
  callbacks.owner = weak_from_this();
  callbacks.finished = [this](const Request&, const Response& response) { finished(response); };
  callbacks.failed = [](const Request&, const platform::http::Error&) {};
  auto& client = client_ ? *client_ : platform::http::HttpClient::shared();
  request_ = client.get(std::move(request), std::move(callbacks));
}

void UIHTTPImageView::setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder) {
  setImageWithURL(url, std::nullopt, std::move(placeholder));
}

void UIHTTPImageView::finished(const Response& response) {
  if (response.statusCode != 200) return;
  // Follows the choice made at the start: with a file, the picture is read back from the download
  // path.
  auto picture = localFilename_ ? Image::fromFile(*localFilename_) : Image::fromData(response.body);
  if (!picture) return;  // not a picture: the placeholder stays
  setImage(std::move(picture));
  if (delegate_) delegate_->imageLoadedBy(*this);
}

}  // namespace tavemo
