#pragma once
// The account exchanges with the server: login, registration, the download of the whole
// account, the password-reset request, the changes a signed-in person makes to the account
// (password, address, sign-out everywhere, deletion), and the upload entry point. Login,
// registration and download answers are merged into the local database without overwriting
// rows the user changed on the device (and a download of the signed-in account updates its
// stored address); the delegate hears of success or failure exactly once.
// A request signed as the account that the server refuses for its sign-in signs the device
// out (ServerRefusal), and the delegate hears of the failure.
//
// Create with std::make_shared: answers reach the transmitter only while it is alive.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "account/DataTransmitterDelegate.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/http/Call.h"
#include "store/dao.h"

namespace tavemo {

class DataTransmitter : public std::enable_shared_from_this<DataTransmitter> {
 public:
  enum class State { Idle, Waiting, Merging };

  // What the answer of a login, registration or download ends in.
  struct Result {
    bool finished = false;  // downloadFinished (true) or downloadFailed (false)
    TransmitterMap map;
  };

  static constexpr const char* kLogin = "tavemo.kx.login";
  static constexpr const char* kRegister = "tavemo.kx.register";
  static constexpr const char* kMyData = "tavemo.kx.mydata";
  static constexpr const char* kIForget = "tavemo.user.iforget";
  static constexpr const char* kChangePassword = "tavemo.user.changePassword";
  static constexpr const char* kChangeEmail = "tavemo.user.changeEmail";
  static constexpr const char* kSignOutEverywhere = "tavemo.user.signOutEverywhere";
  static constexpr const char* kDeleteAccount = "tavemo.user.delete";
  // Posted on the merging thread once a download has replaced the stored disease catalogue.
  static constexpr const char* kDiseaseListReplacedNotification = "diseaseListReplaced";

  // Input keys: "email", "password" (login, registration), "userid" (download, upload),
  // "email" (reset); for the account changes "userid" and "password" (the current one), with
  // "newpassword" (password) or "email" (the new address). The database is the app's own, or
  // the one given (tools).
  explicit DataTransmitter(const std::map<std::string, std::string>& input, std::shared_ptr<dao> db = nullptr);
  static std::shared_ptr<DataTransmitter> initWithUserID(const std::string& uid, std::shared_ptr<dao> db = nullptr);
  ~DataTransmitter();
  DataTransmitter(const DataTransmitter&) = delete;
  DataTransmitter& operator=(const DataTransmitter&) = delete;

  void setDelegate(std::weak_ptr<DataTransmitterDelegate> delegate);
  std::shared_ptr<DataTransmitterDelegate> delegate() const;

  // From any thread; the answer is handled on the main run loop.
  void startLogin();
  void startRegister();
  void startDownload();
  void startIForgot();
  // Signed as the account; on success this device takes the change: the new access secret
  // (password, sign-out everywhere), the new address, or the account's removal from this
  // device and its stored login (deletion).
  void startChangePassword();
  void startChangeEmail();
  void startSignOutEverywhere();
  void startDeleteAccount();
  // Blocks the calling thread until the upload attempt is over.
  void startUpload();

  State state() const;
  std::string currentMethod() const;
  Json userData() const;
  dao& baseDAO() { return *baseDAO_; }

  // Applies an answer body of `method` as the exchange does after it finished, without
  // telling the delegate: parse, status check, the merge steps, the warnings.
  Result mergeAnswer(const std::string& method, const std::string& body);
  // Applies an account change's answer to this device as the exchange does.
  Result applyAccountChange(const std::string& method, const std::string& body);

  // The merge steps on userData(); each answers false on a problem, also when its rows could
  // not be committed (the step is then undone).
  bool registerUserTable();
  bool downloadUserTable();
  bool downloadRelationsTable();
  bool downloadTizhiTable();
  bool downloadTodoTable();
  bool downloadDiseaseListTable();

 private:
  void setCurrentMethod(const std::string& method);
  void startServerModeDownload();
  void startMethod(const char* method);
  // Download and the account changes go signed as the account.
  static bool signsAsAccount(const std::string& method);
  // The account exchanges (login, registration, download) and the password-reset request; the
  // parameters follow the method.
  void send(const std::string& method);
  void requestFinished(const std::string& method, const std::string& body, const std::string& usecret);
  void requestFailed(const std::string& method);
  void report(const Result& result);
  // After a download of the signed-in account: its address as the server has it, changed
  // there from another device.
  void followStoredEmail();
  std::shared_ptr<const Json> data() const;

  mutable std::mutex mutex_;
  // Replaced whole, never changed in place, so readers share it without copying.
  std::shared_ptr<const Json> userData_;
  std::weak_ptr<DataTransmitterDelegate> delegate_;
  platform::OperationQueue queue_{1};
  std::shared_ptr<dao> baseDAO_;
  std::string currentMethod_;
  State state_ = State::Idle;
  std::shared_ptr<platform::http::Call> call_;
};

}  // namespace tavemo
