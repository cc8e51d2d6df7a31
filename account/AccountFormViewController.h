#pragma once
// What the login, registration and reset screens share: a grouped table of 44-point rows,
// each a bold label and a text field; the close and submit bar buttons; the progress overlay
// over the navigation controller's view while an exchange runs; the running mark; the alerts
// for failures and for the server's messages.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/DataTransmitter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ProgressHUD.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

class AccountFormViewController : public platform::ui::TableScreen,
                                  public platform::ui::TextFieldDelegate,
                                  public DataTransmitterDelegate,
                                  public platform::ui::AlertViewDelegate,
                                  public platform::ui::ProgressHUDDelegate {
 public:
  // One row of the form; texts are string-table keys.
  struct FieldSetting {
    const char* labelKey;
    double labelWidth;
    const char* placeholderKey;  // nullptr: none
    platform::ui::KeyboardType keyboard;
    platform::ui::ReturnKeyType returnKey;
    platform::ui::TextFieldViewMode clearButton;
    bool secure;
  };
  // The screen's title and bar buttons, as string-table keys.
  struct Texts {
    const char* title;
    const char* leftButton;
    const char* rightButton;
  };

  static platform::ui::Color backgroundColor() { return platform::ui::Color::rgb(237, 236, 229); }
  static platform::ui::Color fieldTextColor() { return platform::ui::Color::rgb(50, 79, 133); }
  static constexpr double kRowHeight = 44;
  // New passwords of this many characters or fewer are refused.
  static constexpr std::size_t kShortestRefusedPassword = 5;

  AccountFormViewController(std::string nibName, Texts texts, std::vector<FieldSetting> fields);
  ~AccountFormViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  // Close: dismisses the modal screen.
  void back();
  virtual void submit() = 0;

  const std::shared_ptr<platform::ui::TextField>& emailField() const { return fields_.front(); }
  const std::shared_ptr<platform::ui::ProgressHUD>& HUD() const { return hud_; }
  const std::shared_ptr<DataTransmitter>& transmitter() const { return transmitter_; }
  const std::string& msgLink() const { return msgLink_; }
  bool isDuringExecuting() const { return running_; }

  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  // The next field takes the focus; the last one submits.
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) override;
  void hudWasHidden(platform::ui::ProgressHUD& hud) override;

 protected:
  // What an alert's button leads to, by the alert's tag.
  enum AlertTag {
    kPlainAlert = 0,      // nothing
    kFocusEmailAlert,     // the e-mail field takes the focus again
    kNoticeAlert,         // a "msg_type" "1" message
    kOfferAlert,          // a "msg_type" "2" message: the yes button opens msgLink
    kSentAlert,           // the reset mail went out: the screen closes
  };

  const std::shared_ptr<platform::ui::TextField>& field(std::size_t row) const { return fields_.at(row); }
  // A row's bold label, left of its field.
  static std::shared_ptr<platform::ui::Label> rowLabel(const std::string& text, double width);
  void resignFields();

  // Starts an exchange as this screen's delegate, after cutting the previous one off; with
  // the overlay and the running mark.
  void startExchange(const std::map<std::string, std::string>& input, void (DataTransmitter::*start)());
  // Hides the overlay and clears the running mark.
  void exchangeEnded();

  std::shared_ptr<platform::ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                                     const std::string& button, std::vector<std::string> others,
                                                     int tag);
  // A failure's "status_msg", or the network error text when it has none.
  void showFailure(const TransmitterMap& map);
  // The answer's "msg_type" "1" or "2" message; false when it carries none. `noButtonKey`
  // names the second button of an offer.
  bool showServerMessage(const Json& answer, const char* noButtonKey);
  // After the alert with `tag` was answered with `buttonIndex`.
  virtual void alertFinished(int tag, int buttonIndex);
  // The registration's rules for a new password and its repetition: an alert, and true, when
  // they are not met.
  bool refuseNewPassword(const std::string& password, const std::string& repeated);

  // Login and registration answers: the login stored (or removed), then the server's
  // message, or the main screen at once.
  void signInFinished(const TransmitterMap& answer, bool registering, const char* noButtonKey);
  void signInFailed(const TransmitterMap& map);
  // The screen closes and the main screen takes over.
  void finishSignIn();

 private:
  Texts texts_;
  std::vector<FieldSetting> fieldSettings_;
  std::vector<std::shared_ptr<platform::ui::TextField>> fields_;
  std::vector<std::shared_ptr<platform::ui::TableViewCell>> cells_;
  std::shared_ptr<platform::ui::ProgressHUD> hud_;
  std::shared_ptr<DataTransmitter> transmitter_;
  std::string msgLink_;
  bool running_ = false;
};

}  // namespace tavemo
