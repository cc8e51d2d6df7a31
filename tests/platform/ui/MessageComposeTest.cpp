// The composer presented over a screen, filled in and sent into the outbox, cancelled, and
// failing where the device cannot send or the outbox cannot be written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/ui/controllers/MessageComposeViewController.h"
#include "platform/ui/controls/TextField.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

// A screen that presents the composer and dismisses it when told the result.
class Sender : public ViewController, public MessageComposeViewControllerDelegate {
 public:
  std::vector<MessageComposeResult> results;
  void compose(const std::string& body) {
    auto composer = std::make_shared<MessageComposeViewController>();
    composer->setBody(body);
    composer->setMessageComposeDelegate(std::static_pointer_cast<Sender>(shared_from_this()));
    presentModalViewController(composer, true);
  }
  void messageComposeViewControllerDidFinish(MessageComposeViewController&, MessageComposeResult result) override {
    results.push_back(result);
    dismissModalViewControllerAnimated(true);
  }
};

class MessageComposeTest : public tavemo::test::ScreenTest {
 protected:
  void SetUp() override {
    unsetenv("TAVEMO_CAN_SEND_TEXT");
    show(sender);
  }
  void TearDown() override { unsetenv("TAVEMO_CAN_SEND_TEXT"); }
  std::shared_ptr<MessageComposeViewController> open(const std::string& body) {
    sender->compose(body);
    driver.advance(1);
    return shownComposer();
  }
  std::shared_ptr<MessageComposeViewController> shownComposer() const {
    return std::dynamic_pointer_cast<MessageComposeViewController>(driver.visibleViewController());
  }
  std::vector<nlohmann::json> outbox() const {
    std::vector<nlohmann::json> lines;
    std::ifstream in(MessageComposeViewController::outboxFile());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  std::shared_ptr<Sender> sender = std::make_shared<Sender>();
};

TEST_F(MessageComposeTest, AMessageSentGoesIntoTheOutbox) {
  auto composer = open("购物清单：苹果，\"有机\"牛奶");
  ASSERT_TRUE(composer);
  EXPECT_TRUE(driver.hasText("购物清单：苹果，\"有机\"牛奶"));
  EXPECT_TRUE(driver.snapshot(env.root() / "composer.png", 1));
  // Nobody to send to yet: the send button does nothing.
  EXPECT_FALSE(driver.perform(composer->view(), "send"));
  driver.tapText("发送");
  EXPECT_TRUE(sender->results.empty());
  EXPECT_TRUE(composer->recipientsField()->isFirstResponder());

  ASSERT_TRUE(driver.perform(composer->recipientsField(), "type", "10086，13800138000"));
  EXPECT_EQ(composer->recipients(), (std::vector<std::string>{"10086", "13800138000"}));
  ASSERT_TRUE(driver.perform(composer->view(), "send"));
  driver.advance(1);
  EXPECT_EQ(sender->results, (std::vector<MessageComposeResult>{MessageComposeResult::Sent}));
  EXPECT_EQ(shownComposer(), nullptr);  // the delegate dismissed it
  auto lines = outbox();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["body"], "购物清单：苹果，\"有机\"牛奶");
  EXPECT_EQ(lines[0]["recipients"], nlohmann::json::array({"10086", "13800138000"}));
  EXPECT_EQ(lines[0]["time"], "2026-01-01T00:00:01Z");  // the manual clock, one second on

  // A second message is appended after the first.
  composer = open("第二条");
  composer->setRecipients({"95588"});
  ASSERT_TRUE(driver.tapText("发送"));
  ASSERT_EQ(outbox().size(), 2u);
  EXPECT_EQ(outbox()[1]["body"], "第二条");
}

TEST_F(MessageComposeTest, CancellingSendsNothing) {
  auto composer = open("宜：散步");
  composer->setRecipients({"10086"});
  ASSERT_TRUE(driver.perform(composer->view(), "cancel"));
  driver.advance(1);
  EXPECT_EQ(sender->results, (std::vector<MessageComposeResult>{MessageComposeResult::Cancelled}));
  EXPECT_FALSE(std::filesystem::exists(MessageComposeViewController::outboxFile()));
}

TEST_F(MessageComposeTest, WhatCannotBeSentFailsAndIsNotInTheOutbox) {
  setenv("TAVEMO_CAN_SEND_TEXT", "0", 1);
  EXPECT_FALSE(MessageComposeViewController::canSendText());
  MessageComposeViewController::setCanSendText(true);  // the switch wins over the environment
  EXPECT_TRUE(MessageComposeViewController::canSendText());
  MessageComposeViewController::setCanSendText(false);
  auto composer = open("忌：熬夜");
  composer->setRecipients({"10086"});
  ASSERT_TRUE(driver.tapText("发送"));
  EXPECT_FALSE(std::filesystem::exists(MessageComposeViewController::outboxFile()));

  // The outbox cannot be written (a folder stands where the file goes): failed, not sent.
  MessageComposeViewController::setCanSendText(std::nullopt);
  unsetenv("TAVEMO_CAN_SEND_TEXT");
  std::filesystem::create_directories(MessageComposeViewController::outboxFile());
  composer = open("忌：熬夜");
  composer->setRecipients({"10086"});
  ASSERT_TRUE(driver.tapText("发送"));
  EXPECT_EQ(sender->results,
            (std::vector<MessageComposeResult>{MessageComposeResult::Failed, MessageComposeResult::Failed}));
}

}  // namespace
}  // namespace platform::ui
