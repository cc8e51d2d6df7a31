/*
 * Checks how a server reply body is turned into a packet of known fields, and how the packet
 * helpers then read status, payload, failure text and server message. The first tests send raw
 * bodies or a finished response through processResponsePacket and compare the result. The later
 * ones build packets directly from JSON, so the helpers also meet shapes such as a list or a bare
 * string.
 */
#include <gtest/gtest.h>

#include "net/HiResponseGuarder.h"
#include "net/ResponsePacket.h"

namespace tavemo {
namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON.
Json packetOf(const char* text) { return *parseJson(text); }

TEST(HiResponseGuarder, BodiesThatAreNotObjectsGiveTheEmptyPacket) {
  // In order: no input, plain text, a list, a bare JSON string and an object cut short. The
  // resulting packet has an empty "data" object and no "msg" keys, unlike the packet for a real
  // object.
  for (const char* body : {"", "Service Unavailable", "[1,2]", "\"success\"", "{\"status\":"}) {
    Json p = HiResponseGuarder::processResponsePacket(body);
    EXPECT_EQ(jsonText(p), R"({"status":"","status_msg":"","data":{}})") << body;
  }
}

TEST(HiResponseGuarder, ReadsTheBodyOfAFinishedRequest) {
  platform::http::Response response;
  // An error status does not empty the packet: the body is read just the same.
  response.statusCode = 500;
  response.body = R"({"status":"failure","status_msg":"维护中"})";
  Json p = HiResponseGuarder::processResponsePacket(response);
  EXPECT_EQ(stringForKey(p, "status"), "failure");
  EXPECT_EQ(stringForKey(p, "status_msg"), "维护中");
}

TEST(HiResponseGuarder, NormalisesEveryField) {
  struct Case {
    const char* body;
    const char* normalised;
  } cases[] = {
      // A status_msg without a status is dropped.
      {R"({"status_msg":"出错了","data":[1]})",
       R"({"status":"","status_msg":"","data":[1],"msg":"","msg_type":"","msg_link":""})"},
      {R"({"status":"failure","status_msg":"出错了"})",
       R"({"status":"failure","status_msg":"出错了","msg":"","msg_type":"","msg_link":""})"},
      {R"({"status":"success","data":{"a":"1"},"msg":"新版本","msg_type":"2","msg_link":"http://x/y"})",
       R"({"status":"success","status_msg":"","data":{"a":"1"},"msg":"新版本","msg_type":"2","msg_link":"http://x/y"})"},
      // Fields that are not text count as empty; a null "data" counts as none.
      {R"({"status":1,"status_msg":"x","data":null,"msg":["m"],"msg_type":2,"msg_link":""})",
       R"({"status":"","status_msg":"","msg":"","msg_type":"","msg_link":""})"},
  };
  // Comparing serialised text also checks which keys exist. A null or absent "data" leaves no such
  // key, while the other five are present even when empty. In the last row the number 1 is no
  // valid status, so the status_msg "x" is dropped with it.
  for (const auto& c : cases) EXPECT_EQ(jsonText(HiResponseGuarder::processResponsePacket(c.body)), c.normalised);
}

// The two tests are not opposites: "ok", a missing status and a packet that is no object fail
// both, so "not a failure" must not be read as success.
TEST(ResponsePacket, TwoFailureTests) {
  struct Case {
    const char* packet;
    bool failure;  // "status" is "failure"
    bool success;  // "status" is "success"
  } cases[] = {
      {R"({"status":"failure"})", true, false},
      {R"({"status":"success"})", false, true},
      {R"({"status":"ok"})", false, false},
      {R"({"data":{}})", false, false},
      {R"("failure")", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isFailurePacket(packetOf(c.packet)), c.failure) << c.packet;
    EXPECT_EQ(isSuccessPacket(packetOf(c.packet)), c.success) << c.packet;
  }
}

TEST(ResponsePacket, PayloadOnlyWhenPresentAndNotEmpty) {
  for (const char* none : {R"({})", R"({"data":null})", R"({"data":{}})", R"({"data":[]})", R"({"data":""})", "[]"})
    EXPECT_EQ(packetPayload(packetOf(none)), nullptr) << none;
  // The status here is neither "success" nor "failure", so the payload does not depend on it.
  Json p = packetOf(R"({"status":"ok","data":{"etag":"1"}})");
  ASSERT_NE(packetPayload(p), nullptr);
  EXPECT_EQ(stringForKey(*packetPayload(p), "etag"), "1");
}

TEST(ResponsePacket, FailureMessageFallsBackWhenEmpty) {
  EXPECT_EQ(failureMessage(packetOf(R"({"status":"failure","status_msg":"密码错误"})"), "网络错误"), "密码错误");
  EXPECT_EQ(failureMessage(packetOf(R"({"status":"failure","status_msg":""})"), "网络错误"), "网络错误");
  EXPECT_EQ(failureMessage(packetOf(R"({"status":"failure"})"), "网络错误"), "网络错误");
}

TEST(ResponsePacket, MessageTypes) {
  using T = ServerMessage::Type;
  struct Case {
    const char* packet;
    T type;
  } cases[] = {
      {R"({"msg":"通知","msg_type":"1"})", T::Notice},
      {R"({"msg":"更新","msg_type":"2","msg_link":"http://x"})", T::Offer},
      {R"({"msg":"别的","msg_type":"3"})", T::None},
      {R"({"msg":"别的","msg_type":""})", T::None},
      {R"({"msg":"别的"})", T::None},
      {R"({"msg":"数字","msg_type":2})", T::None},
  };
  // The type is matched as text: "1" is a Notice and "2" an Offer, while the number 2 gives None.
  for (const auto& c : cases) EXPECT_EQ(serverMessageOf(packetOf(c.packet)).type, c.type) << c.packet;
  ServerMessage offer = serverMessageOf(packetOf(R"({"msg":"更新","msg_type":"2","msg_link":"http://x"})"));
  EXPECT_EQ(offer.text, "更新");
  EXPECT_EQ(offer.link, "http://x");
  // A message comes whatever the status.
  EXPECT_EQ(serverMessageOf(packetOf(R"({"status":"failure","msg":"注意","msg_type":"1"})")).text, "注意");
}

}  // namespace
}  // namespace tavemo
