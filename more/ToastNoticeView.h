#pragma once
// A small dark banner with one line of white text; its user sizes it (label + 20 × 10),
// places it and fades it in and out.

#include <memory>
#include <string>

#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace tavemo {

class ToastNoticeView : public platform::ui::View {
 public:
  static std::shared_ptr<ToastNoticeView> initWithText(const std::string& text);
  ToastNoticeView();

  const std::shared_ptr<platform::ui::Label>& textLabel() const { return textLabel_; }
  const char* className() const override { return "ToastNoticeView"; }

 private:
  std::shared_ptr<platform::ui::Label> textLabel_;
};

}  // namespace tavemo
