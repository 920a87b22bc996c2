/*
 * Checks how a network layer's status becomes an error code with a detail value, and how the
 * shared status words and the layer together become an error kind. The stateful check reports
 * nothing until started and then holds its first error until a reset. The kind functions take
 * their whole input as arguments.
 */
#include "online/net_connection.h"

#include <gtest/gtest.h>

namespace online {
namespace net_connection_test {
namespace {

// The sub error (71), stop error (72) and error value (1) all differ, so an expected detail shows
// which field it was taken from.
NetLayerStatus Layer(int32_t status, int32_t sub_kind = 0) {
  NetLayerStatus s;
  s.status = status;
  s.sub_kind = sub_kind;
  s.sub_error = 71;
  s.stop_error = 72;
  s.error_flag = true;
  s.error_value = 1;
  return s;
}

TEST(NetConnCheckTest, TheLayersStatusMapsToTheFirstErrorWhichStays) {
  struct Case {
    NetLayerStatus layer;
    int32_t error, detail;
  } cases[] = {
      {Layer(4, 1), 0, 0},           {Layer(4, 7), 0, 0},
      {Layer(4, 8), -997, 71},       {Layer(4, 9), -996, 0},
      {Layer(-3), -997, 72},         {Layer(-2), -998, 1},
      {Layer(-1), -999, 1},          {Layer(2), -996, 0},
  };
  for (const Case& c : cases) {
    NetConnCheck check;
    EXPECT_EQ(check.Update(c.layer, nullptr, false), 0) << "inactive";
    check.Start();
    EXPECT_EQ(check.Update(c.layer, nullptr, false), c.error) << c.layer.status << "/" << c.layer.sub_kind;
    EXPECT_EQ(check.detail(), c.detail);
    // Latched: a good status later does not clear it.
    EXPECT_EQ(check.Update(Layer(4, 1), nullptr, false), c.error);
    check.Start();  // already active: nothing changes
    EXPECT_EQ(check.error(), c.error);
    check.Reset();
    EXPECT_EQ(check.error(), 0);
    EXPECT_FALSE(check.active());
  }
  // With the flag down the code is still -999, but the detail stays 0 instead of taking the error
  // value 1.
  NetLayerStatus no_flag = Layer(-1);
  no_flag.error_flag = false;
  NetConnCheck check;
  check.Start();
  EXPECT_EQ(check.Update(no_flag, nullptr, false), -999);
  EXPECT_EQ(check.detail(), 0);
}

TEST(NetConnCheckTest, TheMemberTableIsAskedEveryFourthCallUnlessOnTheAlternatePort) {
  SessionMemberTable members;
  NetConnCheck check;
  check.Start();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(check.Update(Layer(4, 1), &members, false), 0);
  EXPECT_EQ(members.round_robin(), 2);  // calls 0 and 4
  // Eight more calls would bring the count to 4 if the alternate port did not skip the table.
  check.Restart();
  for (int i = 0; i < 8; ++i) check.Update(Layer(4, 1), &members, true);
  EXPECT_EQ(members.round_robin(), 2);
}

// The words are set one after another and never cleared, so each new kind also proves its rank:
// connection state (3) beats the online flags (1), which beat the second flags (2).
TEST(NetConnCheckTest, ErrorKinds) {
  NetStatusWords words;
  EXPECT_EQ(Net_GetErrorKind(words, Layer(4, 1)), 0);
  EXPECT_EQ(Net_GetErrorKind(words, Layer(4, 8)), 7);
  EXPECT_EQ(Net_GetErrorKind(words, Layer(0)), 0);
  EXPECT_EQ(Net_GetErrorKind(words, Layer(-2)), 17);
  NetLayerStatus other = Layer(-2);
  other.error_value = 2;
  EXPECT_EQ(Net_GetErrorKind(words, other), 6);
  EXPECT_EQ(Net_GetErrorKind(words, Layer(-1)), 5);
  EXPECT_EQ(Net_GetErrorKind(words, Layer(-3)), 7);
  // The short form drops the kinds of -2 and -1 (17 and 5 above) to 0 and keeps 7 for -3.
  EXPECT_EQ(Net_GetErrorKindShort(words, Layer(-2)), 0);
  EXPECT_EQ(Net_GetErrorKindShort(words, Layer(-1)), 0);
  EXPECT_EQ(Net_GetErrorKindShort(words, Layer(-3)), 7);
  words.second_status_flags = 2;
  EXPECT_EQ(Net_GetErrorKind(words, Layer(4, 1)), 2);
  words.online_status_flags = 2;
  EXPECT_EQ(Net_GetErrorKind(words, Layer(4, 1)), 1);
  words.connection_states[1] = 1;
  EXPECT_TRUE(Net_IsFatalError(words));
  EXPECT_EQ(Net_GetErrorKind(words, Layer(4, 1)), 3);
}

}  // namespace
}  // namespace net_connection_test
}  // namespace online
