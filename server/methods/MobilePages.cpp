/*
 * Builds complete HTML pages as strings from constant tables and the caller's values. A request
 * path is turned into a Page by pageAt, and page() then picks the body for that page's kind. The
 * bodies all end up in document(), which adds the head, the inline style and the title bar. Text
 * that comes from callers goes through escapeHtml before it joins the markup, while the constant
 * posts and links are inserted as they stand. No state is kept between calls.
 */
#include "server/methods/MobilePages.h"

#include "common/TextConventions.h"
#include "protocol/BuildDefaults.h"

namespace tavemo::server {

namespace {

// The app's green bar (138, 174, 47) as the pages' band.
constexpr const char* kStyle = R"CSS(
* { box-sizing: border-box; }
body { margin: 0; background: #f7f7f2; color: #333; font: 15px/1.6 sans-serif; -webkit-text-size-adjust: 100%; }
header { background: #8aae2f; color: #fff; padding: 10px 12px; }
h1 { margin: 0; font-size: 18px; }
main { padding: 10px 12px 20px; max-width: 480px; }
p { margin: 8px 0; }
.note { color: #b0412a; }
.post, .link { background: #fff; border: 1px solid #e2e2d8; border-radius: 6px; padding: 8px 10px; margin: 10px 0; }
.date, .address { color: #888; font-size: 13px; }
a { color: #5d7f14; word-break: break-all; }
label { display: block; margin: 10px 0 4px; }
textarea, input[type=text] { width: 100%; font: inherit; padding: 6px; border: 1px solid #c8c8bc; border-radius: 4px; }
textarea { height: 140px; }
button { margin-top: 12px; width: 100%; padding: 10px; font: inherit; color: #fff; background: #8aae2f; border: 0; border-radius: 4px; }
blockquote { margin: 10px 0; padding: 8px 10px; background: #fff; border-left: 4px solid #8aae2f; white-space: pre-wrap; word-break: break-all; }
)CSS";

// Only `title` is escaped here. `content` is inserted as markup, so whoever builds it must already
// have escaped any outside text.
std::string document(const std::string& title, const std::string& content) {
  const std::string name = escapeHtml(title);
  return "<!DOCTYPE html>\n<html lang=\"zh-Hans\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         // The page's own address carries the signed fields: never hand it on to another site.
         "<meta name=\"referrer\" content=\"no-referrer\"><title>" +
         name + "</title><style>" + kStyle + "</style></head>\n<body><header><h1>" + name + "</h1></header>\n<main>" +
         content + "</main></body></html>\n";
}

// Both fields go into the page unescaped, so they must be valid HTML text. The date is only
// displayed, never parsed.
struct Post {
  const char* date;
  const char* text;
};

// Shown in array order, so a new post belongs at the top to keep the newest first.
const Post kPosts[] = {
    {"12月21日", "今日冬至。白昼最短，阳气始生。晚饭来一碗热乎的羊肉萝卜汤，早些休息，给身体攒一点暖意。"},
    {"12月7日", "大雪节气，北方干冷。屋里开暖气的朋友，床头放一盆清水，多喝温水，嘴唇和喉咙都会舒服些。"},
    {"11月22日", "小雪到了，手脚容易发凉的阳虚体质朋友，睡前用温水泡脚十五分钟，水没过脚踝就好。"},
    {"11月8日", "立冬进补不必一味油腻。山药、栗子、红枣都是温和的选择，脾胃弱的人少量多次更合适。"},
    {"10月23日", "霜降前后昼夜温差大，出门带一件薄外套。气虚的人容易感冒，别等冷了才想起添衣。"},
    {"10月8日", "秋天干燥，痰湿体质的人也要润而不腻：梨、百合、银耳煮水，比甜腻的糕点更合适。"},
};

// `address` serves as both the href and the visible text. All three fields are inserted unescaped,
// so a quote in an address would end the attribute early.
struct Link {
  const char* name;
  const char* address;
  const char* about;
};

const Link kLinks[] = {
    {"国家卫生健康委员会", "https://www.nhc.gov.cn/", "健康政策、疾病预防与健康科普。"},
    {"国家中医药管理局", "https://www.natcm.gov.cn/", "中医药政策与中医养生知识。"},
    {"中国疾病预防控制中心", "https://www.chinacdc.cn/", "传染病与慢性病的预防知识、健康提示。"},
    {"中国营养学会", "https://www.cnsoc.org/", "膳食指南与营养知识。"},
    {"世界卫生组织（中文）", "https://www.who.int/zh", "全球健康信息与常见疾病的问答。"},
};

// Carries the signed fields through the form, so that the browser sends them back with the post.
// Names and values sit inside quoted attributes, which is why both are escaped.
std::string hiddenInputs(const MobilePages::Fields& fields) {
  std::string html;
  for (const auto& [name, value] : fields)
    html += "<input type=\"hidden\" name=\"" + escapeHtml(name) + "\" value=\"" + escapeHtml(value) + "\">";
  return html;
}

std::string about(const std::string& version) {
  const std::string name = escapeHtml(BuildDefaults::displayName());
  return "<p>" + name + " V " + escapeHtml(version) +
         "</p>"
         "<p>" + name +
         "是一本放在手机里的起居小册子。用一份九种体质的问卷了解自己和家人的体质，"
         "再按体质、节气和当地天气，每天给出几条宜与忌：吃什么、怎么睡、出门添不添衣。</p>"
         "<p>食物和食谱按家人的体质挑选，顺手记进购物清单；换了手机，登录账户就能找回家人和测试记录。</p>"
         "<p>书中的建议只作日常调养的参考，身体不适请及时就医。</p>";
}

std::string weibo() {
  std::string html = "<p>节气里的小提醒，每逢节气更新。</p>";
  for (const Post& post : kPosts)
    html += "<div class=\"post\"><div class=\"date\">" + std::string(post.date) + "</div><div>" + post.text +
            "</div></div>";
  return html;
}

std::string links() {
  std::string html = "<p>下面这些网站的健康知识可靠、更新及时。</p>";
  for (const Link& link : kLinks)
    html += "<div class=\"link\"><a rel=\"noreferrer\" href=\"" + std::string(link.address) + "\">" + link.name +
            "</a><div class=\"address\">" + link.address + "</div><div>" + link.about + "</div></div>";
  return html;
}

}  // namespace

// Built on the first call and kept until the program ends, so references and pointers to its
// entries stay valid. A further page needs the array size raised here and in the header, plus a
// case in page().
const std::array<MobilePages::Page, 4>& MobilePages::pages() {
  static const std::array<Page, 4> kPages = {{
      {Kind::Feedback, kFeedbackPath, "tavemo.page.feedback", "建议反馈"},
      {Kind::About, "/kx/about2", "tavemo.page.about", "关于我们"},
      {Kind::Weibo, "/kx/weibo", "tavemo.page.weibo", "官方微博"},
      {Kind::Links, "/kx/friendlink", "tavemo.page.friendlink", "友情链接"},
  }};
  return kPages;
}

// Matches the exact path: "/kx/weibo" is found, but "/kx/weibo/" or a path with its query still
// attached gives null.
const MobilePages::Page* MobilePages::pageAt(std::string_view path) {
  for (const Page& page : pages())
    if (path == page.path) return &page;
  return nullptr;
}

// `signedFields` matters only to the feedback form and `version` only to the about page; the other
// kinds ignore both.
std::string MobilePages::page(const Page& page, const Fields& signedFields, const std::string& version) {
  switch (page.kind) {
    case Kind::Feedback: return feedbackForm(signedFields);
    case Kind::About: return document(page.title, about(version));
    case Kind::Weibo: return document(page.title, weibo());
    case Kind::Links: return document(page.title, links());
  }
  // Reached only when `kind` holds none of the four enumerators.
  return refusal("页面不存在");
}

std::string MobilePages::feedbackForm(const Fields& signedFields, const std::string& note, const std::string& content,
                                      const std::string& contact) {
  // A note replaces the introduction instead of joining it, so the form shows one or the other.
  std::string html = note.empty() ? "<p>用得顺不顺手、哪里出了错、希望添些什么，都请告诉我们。</p>"
                                  : "<p class=\"note\">" + escapeHtml(note) + "</p>";
  // The typed text is put back escaped, so a "</textarea>" inside it stays text and does not close
  // the field.
  html += std::string("<form method=\"post\" action=\"") + kFeedbackPath + "\">" + hiddenInputs(signedFields) +
          "<label for=\"content\">您的意见</label><textarea id=\"content\" name=\"content\">" + escapeHtml(content) +
          "</textarea><label for=\"contact\">联系方式（选填，邮箱或电话）</label>"
          "<input type=\"text\" id=\"contact\" name=\"contact\" value=\"" +
          escapeHtml(contact) + "\"><button type=\"submit\">提交</button></form>";
  // The lookup is not checked for null: it relies on pages() keeping an entry whose path is
  // kFeedbackPath.
  return document(pageAt(kFeedbackPath)->title, html);
}

// The quoted text keeps its line breaks through the blockquote's pre-wrap style, so no <br> is
// inserted. The contact line appears only when a contact was given.
std::string MobilePages::thanks(const Feedback& feedback) {
  std::string html = "<p>谢谢您的反馈！我们会认真阅读每一条意见。</p><p>您写的是：</p><blockquote>" +
                     escapeHtml(feedback.content) + "</blockquote>";
  if (!feedback.contact.empty()) html += "<p>我们可能通过 " + escapeHtml(feedback.contact) + " 与您联系。</p>";
  return document("谢谢您", html);
}

// Each refusal gets the same advice to reopen the page from the app; only `reason` varies, and it
// is escaped here, so callers pass plain text.
std::string MobilePages::refusal(const std::string& reason) {
  return document("无法打开页面", "<p class=\"note\">" + escapeHtml(reason) +
                                      "</p><p>链接已失效或不完整。请回到应用里，重新打开这个页面。</p>");
}

}  // namespace tavemo::server
