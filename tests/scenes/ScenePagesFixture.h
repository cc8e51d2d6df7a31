/*
 * Brings up a scene the way a reader meets it, from JSON text to a presented navigation container.
 * The fixture's constructor points every client address at its own server and signs user 42 in
 * before a test body runs. A test then programs the server, calls open, and drives the resulting
 * controllers. open puts the parsed scene into the data source, from which MainSceneController
 * takes it by id. The server's answers are set by the test and read by the request handler, so
 * that shared state sits behind one mutex.
 */
#pragma once
// An opened scene on the window: a document given as JSON, a signed-in user, and a small
// server on 127.0.0.1 that serves pictures and answers the vote method, on the manual clock.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "account/User.h"
#include "kit/SceneNavigationController.h"
#include "net/Settings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/ResponseCache.h"
#include "scenes/MainSceneController.h"
#include "scenes/SceneParser.h"
#include "server/http/SignedRequest.h"
#include "tests/support/GifBytes.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/ScreenTest.h"

namespace tavemo::test {

// Answers "tavemo.scene.favorite" with a count it keeps per page, and serves "/pic/<name>".
class SceneTestServer : public LoopbackServer {
 public:
  // The key and secret must equal those ScenePagesTest puts into Settings; a request that does not
  // verify is answered with 404 and never recorded.
  SceneTestServer() : verifier_("scene-test-key", "scene-test-secret", 1 << 30, [] { return platform::Clock::currentTime(); }) {
    routes().Get("/request/", [this](const httplib::Request& req, httplib::Response& res) {
      auto verdict = verifier_.verify(rawQuery(req));
      std::lock_guard lock(mutex_);
      if (!verdict.request || verdict.request->method != "tavemo.scene.favorite") {
        res.status = 404;
        return;
      }
      const auto& r = *verdict.request;
      const std::string page = r.parameter("sceneId") + "/" + r.parameter("pageId");
      // Recorded before any prepared answer is chosen, so failed requests show up too. A request
      // without a vote leaves the last field empty: "42 s1/p1 ".
      requests_.push_back(r.parameter("uid") + " " + page + " " + r.parameter("vote"));
      // The first prepared answer that applies wins: status, then failure, then the fixed body.
      // Only a request that passes all three can raise the count.
      if (status_ != 200) {
        res.status = status_;
        return;
      }
      if (!failure_.empty()) {
        res.set_content(R"({"status":"failure","status_msg":")" + failure_ + R"("})", "application/json");
        return;
      }
      if (!answer_.empty()) {
        res.set_content(answer_, "application/json");
        return;
      }
      // After setCount(page, 999) a "doVote" answers 1000; any other value only reads. A page not
      // seen before starts at 0.
      if (r.parameter("vote") == "doVote") ++counts_[page];
      res.set_content(R"({"status":"success","data":{"count":)" + std::to_string(counts_[page]) + "}}",
                      "application/json");
    });
    start();
  }
  // The handler works on this object's members through this, so serving has to end before they are
  // destroyed.
  ~SceneTestServer() override { stop(); }

  void servePicture(const std::string& name, std::string bytes) { serve("/pic/" + name, std::move(bytes), "image/png"); }
  void setCount(const std::string& page, int count) {
    std::lock_guard lock(mutex_);
    counts_[page] = count;
  }
  // Answered as it is, instead of the count.
  void setAnswer(std::string body) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(body);
  }
  void setStatus(int status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  void setFailure(std::string message) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(message);
  }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  server::RequestVerifier verifier_;
  mutable std::mutex mutex_;
  std::map<std::string, int> counts_;
  std::vector<std::string> requests_;
  int status_ = 200;
  std::string failure_;
  std::string answer_;
};

class DocumentSource : public SceneDataSource {
 public:
  std::shared_ptr<Scene> sceneForSceneID(const std::string& sceneID) override {
    asked.push_back(sceneID);
    return scene;
  }
  std::shared_ptr<Scene> scene;
  std::vector<std::string> asked;
};

class ScenePagesTest : public ScreenTest {
 protected:
  ScenePagesTest() : ScreenTest(Store::Migrated) {
    Settings s;
    s.requestEndpoint = s.imageHost = s.mobileHost = server.baseUrl();
    s.appKey = "scene-test-key";
    s.appSecret = "scene-test-secret";
    s.deviceId = "TEST-DEVICE";
    s.client = "Linux x86_64,6.1";
    Settings::setCurrent(s);
    dao::getInstance()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"tizhi", "1"}, {"beloved", "1"}});
    User::setCurrentUserID("42", false, "me@example.com");
  }
  // Work still waiting on the clock runs out and the screen is let go while the server and
  // controllers exist. The response cache is shared by the process, so it is reset for the next
  // test.
  ~ScenePagesTest() override {
    platform::RunLoop::main().advance(10);
    window->setRootViewController(nullptr);
    platform::RunLoop::main().runUntilIdle();
    platform::http::ResponseCache::resetShared();
  }

  // Opens the document (JSON with "{server}" standing for the server's address) as the shelf does.
  void open(std::string json) {
    // Replaces each occurrence in turn; 8 is the length of "{server}".
    for (std::size_t at; (at = json.find("{server}")) != std::string::npos;) json.replace(at, 8, server.baseUrl());
    auto parsed = SceneParser::getSceneFromJsonString(json);
    ASSERT_TRUE(parsed) << json;
    source->scene = std::make_shared<Scene>(*parsed);
    scene = std::make_unique<MainSceneController>(source, parsed->sceneID);
    scene->loadSceneData();
    base = std::make_shared<platform::ui::ViewController>();
    show(base);
    container = std::make_shared<SceneNavigationController>(scene->rootSceneGroupController());
    base->presentModalViewController(container, false);
    driver.settle();
  }
  std::shared_ptr<SceneGroupController> group() const { return scene->rootSceneGroupController(); }
  template <class T>
  std::shared_ptr<T> pageAt(const SceneGroupController& g, int index) const {
    // Null when the page is of another controller type; an index outside the group throws.
    return std::dynamic_pointer_cast<T>(g.pageViews().at(index));
  }

  // Declared first, so it is running when the constructor body asks for its address and is
  // destroyed after the controllers.
  SceneTestServer server;
  std::shared_ptr<DocumentSource> source = std::make_shared<DocumentSource>();
  std::unique_ptr<MainSceneController> scene;
  std::shared_ptr<platform::ui::ViewController> base;
  std::shared_ptr<SceneNavigationController> container;
};

}  // namespace tavemo::test
