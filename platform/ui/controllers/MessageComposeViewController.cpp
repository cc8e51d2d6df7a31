/*
 * Runs a small message form whose two text fields are themselves the model: recipients and body
 * are read back from the fields' text whenever they are needed. The fields exist from
 * construction, so they can be filled before the view loads; loadView then places them and wires
 * the bar buttons to send and cancel. Both of these end in finish, which works once per
 * controller. The answer to canSendText lives in the current Environment, shared by all composers
 * there and guarded by a mutex.
 */
#include "platform/ui/controllers/MessageComposeViewController.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NavigationBar.h"

namespace platform::ui {

namespace {
// The environment's answer to canSendText, when a test or the shell fixed one.
struct SendTextSwitch {
  std::mutex mutex;
  // Empty means nothing is fixed, and the environment variable decides.
  std::optional<bool> canSend;
};

constexpr double kFieldRowHeight = 44;

// The composer's root view: its verbs tap the bar's buttons as a person would.
class ComposeView : public View {
 public:
  ComposeView(const Rect& frame, std::shared_ptr<BarButtonItem> cancel, std::shared_ptr<BarButtonItem> send)
      : View(frame), cancel_(std::move(cancel)), send_(std::move(send)) {}
  DriverActions driverActions() override {
    // Builds one verb. It fails when the item is gone, has no button in the bar or is disabled, so
    // "send" fails as long as there are no recipients.
    auto tapItem = [](std::weak_ptr<BarButtonItem> weak) {
      return [weak](DriverInput& input, const std::string&) {
        auto item = weak.lock();
        auto button = item ? item->view(BarKind::NavigationBar) : nullptr;
        return button && item->isEnabled() && input.tap(*button);
      };
    };
    return {{"send", tapItem(send_)}, {"cancel", tapItem(cancel_)}};
  }
  const char* className() const override { return "ComposeView"; }

 private:
  // Weak, so the view and the verbs it hands out do not keep the bar items alive.
  std::weak_ptr<BarButtonItem> cancel_, send_;
};

bool environmentSaysNo() {
  const char* v = std::getenv("TAVEMO_CAN_SEND_TEXT");
  if (!v) return false;
  std::string s(v);
  // Compared exactly: an unset variable, an empty one or another spelling such as "No" leaves
  // sending allowed.
  return s == "0" || s == "no" || s == "NO" || s == "false";
}

// UTC in whole seconds: the epoch itself gives "1970-01-01T00:00:00Z".
std::string isoTime(TimePoint t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  gmtime_r(&s, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Writes the whole line with one append, then flushes it to the disk.
bool appendLine(const std::filesystem::path& file, const std::string& line) {
  auto& files = FileSystem::current();
  std::error_code ec;
  if (!files.createDirectories(file.parent_path(), ec)) return false;
  auto out = files.openForWriting(file, FileSystem::WriteMode::Append, FileAccess::OwnerOnly, ec);
  if (!out) return false;
  bool ok = out->write(line, ec) && out->sync(ec);
  // close comes first in the condition so that it runs even after a failed write; its own failure
  // fails the append too.
  return out->close(ec) && ok;
}
}  // namespace

bool MessageComposeViewController::canSendText() {
  if (auto fixed = Environment::current().find<SendTextSwitch>()) {
    std::lock_guard<std::mutex> lock(fixed->mutex);
    if (fixed->canSend) return *fixed->canSend;
  }
  return !environmentSaysNo();
}

void MessageComposeViewController::setCanSendText(std::optional<bool> can) {
  auto fixed = Environment::current().object<SendTextSwitch>();
  std::lock_guard<std::mutex> lock(fixed->mutex);
  fixed->canSend = can;
}

std::filesystem::path MessageComposeViewController::outboxFile() {
  return AppFolders::current().documents / "outbox.jsonl";
}

MessageComposeViewController::MessageComposeViewController() {
  // Made here and not in loadView, because setRecipients, setBody and the getters use the fields
  // whether or not the view is loaded.
  to_ = std::make_shared<TextField>();
  body_ = std::make_shared<TextField>();
  to_->setPlaceholder("收件人");
  to_->setKeyboardType(KeyboardType::PhonePad);
  body_->setPlaceholder("短信");
  body_->setBorderStyle(TextBorderStyle::RoundedRect);
  setTitle("新信息");
}

MessageComposeViewController::~MessageComposeViewController() = default;

std::shared_ptr<TextField> MessageComposeViewController::recipientsField() {
  // Called for its effect: the view is loaded, so the field has its frame, superview and handlers
  // before anyone types.
  view();
  return to_;
}

std::shared_ptr<TextField> MessageComposeViewController::bodyField() {
  view();
  return body_;
}

// Scans the UTF-8 bytes and cuts at separators, dropping empty pieces and keeping order and
// duplicates: "138，139; 140" gives 138, 139 and 140. A space cuts as well, so "Li Wei" becomes two
// recipients.
std::vector<std::string> MessageComposeViewController::recipients() const {
  std::vector<std::string> out;
  std::string current;
  const std::string& text = to_->text();
  auto flush = [&] {
    if (!current.empty()) out.push_back(current);
    current.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    // The full-width comma and semicolon separate as the plain ones do.
    if (text.compare(i, 3, "，") == 0 || text.compare(i, 3, "；") == 0) {
      flush();
      // Each full-width mark takes three bytes in UTF-8. The plain separators are ASCII, which
      // cannot occur inside a longer character, so the byte tests below do not split one.
      i += 3;
      continue;
    }
    char c = text[i];
    if (c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n') flush();
    else current += c;
    ++i;
  }
  flush();
  return out;
}

// Joins with ", ", which recipients() takes apart again: "1", "" and "2" are stored as "1, 2". An
// entry that contains a separator itself comes back as several.
void MessageComposeViewController::setRecipients(const std::vector<std::string>& recipients) {
  std::string text;
  for (const auto& r : recipients) {
    if (r.empty()) continue;
    if (!text.empty()) text += ", ";
    text += r;
  }
  to_->setText(text);
  updateSendButton();
}

const std::string& MessageComposeViewController::body() const { return body_->text(); }

void MessageComposeViewController::setBody(std::string body) { body_->setText(std::move(body)); }

void MessageComposeViewController::loadView() {
  // The callbacks hold the controller weakly. It owns the send item and the fields, so a strong
  // capture in their handlers would form a cycle and keep it alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<MessageComposeViewController>(weak.lock()); };
  auto cancelItem = BarButtonItem::withTitle("取消", BarButtonItemStyle::Bordered, [self](BarButtonItem&) {
    if (auto c = self()) c->cancel();
  });
  sendItem_ = BarButtonItem::withTitle("发送", BarButtonItemStyle::Done, [self](BarButtonItem&) {
    if (auto c = self()) c->send();
  });
  item_ = std::make_shared<NavigationItem>(title());
  item_->setLeftBarButtonItem(cancelItem);
  item_->setRightBarButtonItem(sendItem_);

  // The frame the toolkit gives a screen's view, on a view of our own that knows the verbs.
  ViewController::loadView();
  // Frame and autoresizing mask are copied from the base class's view before setView replaces it.
  auto root = std::make_shared<ComposeView>(view()->frame(), cancelItem, sendItem_);
  root->setBackgroundColor(Color::rgb(219, 226, 237));
  root->setAutoresizingMask(view()->autoresizingMask());
  setView(root);
  double w = root->frame().width;

  bar_ = std::make_shared<NavigationBar>(Rect{0, 0, w, NavigationBar::kHeight});
  bar_->setAutoresizingMask(AutoresizingFlexibleWidth);
  bar_->pushNavigationItem(item_, false);
  root->addSubview(bar_);

  auto toRow = std::make_shared<View>(Rect{0, NavigationBar::kHeight, w, kFieldRowHeight});
  toRow->setBackgroundColor(Color::white());
  toRow->setAutoresizingMask(AutoresizingFlexibleWidth);
  auto toLabel = std::make_shared<Label>(Rect{8, 0, 60, kFieldRowHeight});
  toLabel->setText("收件人：");
  toLabel->setFont(Font::systemFontOfSize(15));
  toLabel->setTextColor(Color::rgb(120, 120, 120));
  toRow->addSubview(toLabel);
  // Starts at 70 and leaves 8 free on the right: with w = 320 the width is 242 and the right edge
  // 312.
  to_->setFrame({70, 7, w - 78, 30});
  to_->setAutoresizingMask(AutoresizingFlexibleWidth);
  to_->addTarget(ControlEventEditingChanged, [self](Control&) {
    if (auto c = self()) c->updateSendButton();
  });
  toRow->addSubview(to_);
  root->addSubview(toRow);

  body_->setFrame({8, NavigationBar::kHeight + kFieldRowHeight + 10, w - 16, 36});
  body_->setAutoresizingMask(AutoresizingFlexibleWidth);
  root->addSubview(body_);
  // Recipients may have been set before the load, when there was no button to update.
  updateSendButton();
}

void MessageComposeViewController::viewDidAppear(bool animated) {
  // The cursor goes where the message still lacks something.
  if (to_->text().empty()) to_->becomeFirstResponder();
  else body_->becomeFirstResponder();
}

void MessageComposeViewController::updateSendButton() {
  // sendItem_ is null until loadView has run.
  if (sendItem_) sendItem_->setEnabled(!recipients().empty());
}

void MessageComposeViewController::send() {
  if (finished_) return;
  auto to = recipients();
  if (to.empty()) return;  // nobody to send to: the button is off
  // When the device cannot send, the outbox is not touched. A failure also finishes the composer,
  // so the same controller cannot try again.
  bool sent = canSendText() && appendToOutbox(to, body());
  finish(sent ? MessageComposeResult::Sent : MessageComposeResult::Failed);
}

void MessageComposeViewController::cancel() {
  if (finished_) return;
  finish(MessageComposeResult::Cancelled);
}

bool MessageComposeViewController::appendToOutbox(const std::vector<std::string>& to, const std::string& body) const {
  nlohmann::json line = {{"time", isoTime(Clock::currentTime())}, {"recipients", to}, {"body", body}};
  // The compact dump escapes line breaks inside the body, so a message stays on one line. Invalid
  // UTF-8 is replaced, where the default handler would throw.
  return appendLine(outboxFile(), line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

void MessageComposeViewController::finish(MessageComposeResult result) {
  // Set before the delegate is called, so a send or cancel from inside its callback does nothing.
  finished_ = true;
  // The delegate may drop the last reference to this controller while it is being told; this one
  // lasts until the function returns.
  auto keep = shared_from_this();
  to_->resignFirstResponder();
  body_->resignFirstResponder();
  if (auto d = delegate_.lock()) d->messageComposeViewControllerDidFinish(*this, result);
  else if (presentingViewController()) dismissViewController(true);
}

}  // namespace platform::ui
