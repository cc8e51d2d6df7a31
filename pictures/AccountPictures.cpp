#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::render::Font;
using platform::render::TextAlignment;
using platform::geometry::Color;

// "忘记密码?" as a quiet link under the login form's password row.
void drawIForgetLink(Canvas& c, Size s) {
  c.drawText("忘记密码?", {0, 0, s.width, s.height}, Font::named("Helvetica Neue", 11), Color::rgb(50, 79, 133),
             TextAlignment::Right);
  c.fillRect({s.width - 50, s.height - 1.5, 50, 1}, Color::rgb(50, 79, 133, 0.45));
}

// The note under the registration form. Its second line ends where the agreement link
// (a button of its own, 128 points in and 20 down) takes over.
void drawRegisterFooter(Canvas& c, Size s) {
  const Font font = Font::named("Helvetica Neue", 11);
  c.drawText("邮箱用于登录和找回密码，请认真填写", {0, 1, s.width, 15}, font, palette::inkSoft(), TextAlignment::Center);
  c.drawText("注册即表示你同意", {0, 20, 126, 15}, font, palette::inkSoft(), TextAlignment::Right);
}

void drawRegisterFooterLink(Canvas& c, Size s) {
  const Font font = Font::named("Helvetica Neue", 11);
  c.drawText("《服务协议》", {0, 0, s.width, s.height}, font, palette::greenDeeper(), TextAlignment::Left);
  c.fillRect({6, s.height - 1.5, 56, 1}, palette::greenDark());
}

}  // namespace tavemo::pictures
