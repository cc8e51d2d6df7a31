#include "fuzz/AnswerServer.h"

#include "fuzz/FuzzSupport.h"

namespace tavemo::fuzz {

AnswerServer::AnswerServer() {
  sandbox();
  // Each answer closes its connection, so stopping waits on no idle one.
  server_.set_keep_alive_max_count(1);
  server_.set_tcp_nodelay(true);  // else small answers wait on delayed acknowledgements
  auto answer = [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    res.set_content(body_, "application/json");
  };
  server_.Get(".*", answer);
  server_.Post(".*", answer);
  port_ = server_.bind_to_any_port("127.0.0.1");
  FUZZ_CHECK(port_ > 0);
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // Bound already: connections wait in the backlog until the loop runs.
  Settings settings = Settings::current();
  settings.requestEndpoint = settings.imageHost = settings.mobileHost = "http://127.0.0.1:" + std::to_string(port_);
  Settings::setCurrent(settings);
}

AnswerServer& AnswerServer::shared() {
  static AnswerServer server;
  return server;
}

AnswerServer::~AnswerServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

void AnswerServer::answerWith(std::string_view body) {
  std::lock_guard lock(mutex_);
  body_.assign(body);
}

}  // namespace tavemo::fuzz
