#include "tools/picturegen/Drawings.h"
#include "tools/picturegen/Palette.h"

namespace tavemo::picturegen {

using platform::render::Font;
using platform::render::TextAlignment;
using platform::geometry::Color;

// "忘记密码?" as a quiet link under the login form's password row.
void drawIForgetLink(Canvas& c, Size s) {
  c.drawText("忘记密码?", {0, 0, s.width, s.height}, Font::named("Helvetica Neue", 11), Color::rgb(50, 79, 133),
             TextAlignment::Right);
  c.fillRect({s.width - 50, s.height - 1.5, 50, 1}, Color::rgb(50, 79, 133, 0.45));
}

// The note under the registration form; the agreement's name is the link drawn over it.
void drawRegisterFooter(Canvas& c, Size s) {
  c.drawText("点击“注册”即表示你同意", {0, 2, s.width, 16}, Font::named("Helvetica Neue", 12), palette::inkSoft(),
             TextAlignment::Center);
}

void drawRegisterFooterLink(Canvas& c, Size s) {
  c.drawText("《安和记服务协议》", {0, 0, s.width, s.height}, Font::named("Helvetica Neue", 12), palette::greenDeeper(),
             TextAlignment::Center);
  c.fillRect({8, s.height - 1.5, s.width - 16, 1}, palette::greenDark());
}

}  // namespace tavemo::picturegen
