#pragma once
// The row cells of a content page: a picture, a text (title, paragraph, indented text) and a
// catalogue entry with its heading, second line and small picture.

#include <memory>
#include <string>

#include "more/UIHTTPImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

namespace tavemo {

class ContentsImageCell : public platform::ui::TableViewCell {
 public:
  ContentsImageCell();
  const std::shared_ptr<UIHTTPImageView>& contentImage() const { return contentImage_; }
  const char* className() const override { return "ContentsImageCell"; }

 private:
  std::shared_ptr<UIHTTPImageView> contentImage_;
};

class ContentsTextCell : public platform::ui::TableViewCell {
 public:
  // The layout of "ContentsTitleCell" (1), "ContentsTextCell" (101, 102) or "ContentsIndentCell" (201).
  explicit ContentsTextCell(int contentType);
  const std::shared_ptr<platform::ui::Label>& contentText() const { return contentText_; }
  const char* className() const override { return "ContentsTextCell"; }

 private:
  std::shared_ptr<platform::ui::Label> contentText_;
};

class ContentsIndexCell : public platform::ui::TableViewCell {
 public:
  ContentsIndexCell();
  const std::shared_ptr<platform::ui::Label>& contentText() const { return contentText_; }
  const std::shared_ptr<platform::ui::Label>& subContentText() const { return subContentText_; }
  const std::shared_ptr<UIHTTPImageView>& picture() const { return imageView_; }
  // The normal and selected backgrounds, by picture name.
  void setBackgrounds(const std::string& normal, const std::string& selected);
  const std::string& backgroundName() const { return backgroundName_; }
  const char* className() const override { return "ContentsIndexCell"; }

 private:
  std::shared_ptr<platform::ui::Label> contentText_;
  std::shared_ptr<platform::ui::Label> subContentText_;
  std::shared_ptr<UIHTTPImageView> imageView_;
  std::string backgroundName_;
};

}  // namespace tavemo
