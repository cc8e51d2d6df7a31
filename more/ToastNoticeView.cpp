/*
 * Builds the banner around its label. The label is measured after its font and text are set, then
 * placed inside the padding, while the banner's own frame stays empty until its user sets it.
 */
#include "more/ToastNoticeView.h"

namespace tavemo {

using platform::geometry::Color;
using platform::render::Font;

ToastNoticeView::ToastNoticeView() : View(platform::geometry::Rect{0, 0, 0, 0}) {}

std::shared_ptr<ToastNoticeView> ToastNoticeView::initWithText(const std::string& text) {
  auto view = std::make_shared<ToastNoticeView>();
  view->setBackgroundColor(Color::rgb(0, 0, 0, 0.6));
  view->setCornerRadius(5);
  view->setAutoresizingMask(0);
  auto label = std::make_shared<platform::ui::Label>();
  label->setAutoresizingMask(0);
  label->setFont(Font::systemFontOfSize(14));
  label->setTextColor(Color::white());
  label->setBackgroundColor(Color::clear());
  label->setText(text);
  label->sizeToFit();
  const auto size = label->frame();
  // Margins of 10 at the left and 5 at the top: a 100 by 17 label needs a 120 by 27 banner to look
  // centred.
  label->setFrame({10, 5, size.width, size.height});
  view->addSubview(label);
  view->textLabel_ = std::move(label);
  return view;
}

}  // namespace tavemo
