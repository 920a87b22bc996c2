// Sign-in and sessions: a device key is an account, a challenge is good
// once, a signature must be the key's own, a token only for its account.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "ids.h"
#include "server.h"
#include "support/service_client.h"
#include "storefront/storefront.h"
#include "tls.h"

namespace servertest {
namespace {

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vrkserver-accounts-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    Start();
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  void Start() {
    vrkserver::ServerConfig config;
    config.data_dir = dir_;
    config.listen = "127.0.0.1:0";
    config.limits = vrkserver::RateLimits::Unlimited();
    config.disconnect_grace_ms = 0;
    std::string error;
    server_ = vrkserver::Server::Start(config, &error);
    ASSERT_NE(server_, nullptr) << error;
  }
  std::unique_ptr<ServiceClient> Client(DeviceKey key = DeviceKey::Make()) {
    return std::make_unique<ServiceClient>(server_->port(), server_->certificate_pem(), std::move(key));
  }

  std::string dir_;
  std::unique_ptr<vrkserver::Server> server_;
};

TEST_F(AccountsTest, ADeviceKeyIsAnAccountAcrossRestarts) {
  const DeviceKey first = DeviceKey::Make();
  const DeviceKey second = DeviceKey::Make();
  auto a = Client(first);
  ASSERT_TRUE(a->SignIn("First", false));
  auto b = Client(second);
  ASSERT_TRUE(b->SignIn("Second", false));
  EXPECT_NE(a->id(), b->id());
  EXPECT_TRUE(storefront::IsValidStorefrontId(a->id()));
  const uint64_t first_id = a->id();
  const std::string fingerprint = server_->fingerprint();
  a.reset();
  b.reset();

  server_.reset();
  Start();
  // The same certificate, and the same keys give the same accounts.
  EXPECT_EQ(server_->fingerprint(), fingerprint);
  EXPECT_FALSE(server_->certificate_created());
  auto again = Client(first);
  ASSERT_TRUE(again->SignIn("", false));  // no name given: the kept one stays
  EXPECT_EQ(again->id(), first_id);
  EXPECT_EQ(again->persona(), "First");
}

TEST_F(AccountsTest, TheKeyFileIsTheOwnersAlone) {
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/server-key.pem").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(server_->certificate_created());
  EXPECT_EQ(server_->fingerprint().size(), 32u);
  // A key others can read stops the next start instead of being used.
  server_.reset();
  ASSERT_EQ(chmod((dir_ + "/server-key.pem").c_str(), 0644), 0);
  vrkserver::ServerConfig config;
  config.data_dir = dir_;
  config.listen = "127.0.0.1:0";
  std::string error;
  EXPECT_EQ(vrkserver::Server::Start(config, &error), nullptr);
  EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
}

TEST_F(AccountsTest, ForgedAndReplayedSignInsAreRefused) {
  auto c = Client();
  const auto ch = c->Challenge();
  ASSERT_EQ(ch.result(), pb::RESULT_OK);
  EXPECT_EQ(ch.server_identity(), server_->fingerprint());

  // Signed by another key.
  DeviceKey other = DeviceKey::Make();
  auto forged = c->SignedRequest(ch, "Mallory");
  forged.set_signature(other.Sign(vrkserver::SignInMessage(ch.challenge(), ch.server_identity())));
  EXPECT_EQ(c->SignInWith(forged).result(), pb::RESULT_ACCESS_DENIED);
  // The challenge went with the failed attempt: a good signature now is late.
  EXPECT_EQ(c->SignInWith(c->SignedRequest(ch, "Mallory")).result(), pb::RESULT_ACCESS_DENIED);

  // Signed for another server.
  const auto ch2 = c->Challenge();
  auto elsewhere = c->SignedRequest(ch2, "Mallory");
  elsewhere.set_signature(c->key().Sign(vrkserver::SignInMessage(ch2.challenge(), std::string(32, 'x'))));
  EXPECT_EQ(c->SignInWith(elsewhere).result(), pb::RESULT_ACCESS_DENIED);

  // A good one, then the same message again.
  const auto ch3 = c->Challenge();
  const auto good = c->SignedRequest(ch3, "Alice");
  const auto reply = c->SignInWith(good);
  ASSERT_EQ(reply.result(), pb::RESULT_OK);
  EXPECT_EQ(c->SignInWith(good).result(), pb::RESULT_ACCESS_DENIED);

  // A challenge given to one key is no good for another.
  auto thief = Client();
  const auto ch4 = c->Challenge();
  auto stolen = thief->SignedRequest(ch4, "Thief");
  EXPECT_EQ(thief->SignInWith(stolen).result(), pb::RESULT_ACCESS_DENIED);

  // Malformed sizes.
  auto bad = good;
  bad.set_signature("short");
  EXPECT_EQ(c->SignInWith(bad).result(), pb::RESULT_INVALID_PARAM);

  // The refused attempts made no account: the only one is Alice's.
  auto check = Client();
  ASSERT_TRUE(check->SignIn("Check", false));
  pb::GetPersonasRequest req;
  for (uint32_t n = 1; n <= 8; ++n) req.add_account_ids(vrkserver::AccountIdOf(n));
  auto personas = check->Do<pb::GetPersonasRequest, pb::GetPersonasReply>(req, &pb::GameService::Stub::GetPersonas);
  ASSERT_EQ(personas.personas_size(), 2);
  EXPECT_EQ(personas.personas(0).persona_name(), "Alice");
  EXPECT_EQ(personas.personas(1).persona_name(), "Check");
  EXPECT_TRUE(personas.personas(1).online());
  // Signed out: still known, no longer online.
  auto sign_out = [](ServiceClient& who) {
    return who.Do<pb::SignOutRequest, pb::SignOutReply>(pb::SignOutRequest(), &pb::GameService::Stub::SignOut)
        .result();
  };
  EXPECT_EQ(sign_out(*c), pb::RESULT_NOT_LOGGED_ON);  // c never kept its session
  ServiceClient* alice = c.get();
  pb::Session s;
  s.set_account_id(reply.account_id());
  s.set_token(reply.session_token());
  alice->set_session(s);
  EXPECT_EQ(sign_out(*alice), pb::RESULT_OK);
  personas = check->Do<pb::GetPersonasRequest, pb::GetPersonasReply>(req, &pb::GameService::Stub::GetPersonas);
  ASSERT_EQ(personas.personas_size(), 2);
  EXPECT_FALSE(personas.personas(0).online());
  EXPECT_EQ(alice->Create(pb::LOBBY_PUBLIC, 2).result(), pb::RESULT_NOT_LOGGED_ON);
}

TEST_F(AccountsTest, ATokenIsGoodOnlyForItsOwnAccount) {
  auto a = Client();
  auto b = Client();
  ASSERT_TRUE(a->SignIn("A"));
  ASSERT_TRUE(b->SignIn("B"));
  const uint64_t lobby = a->Create(pb::LOBBY_PUBLIC, 4).lobby_id();
  ASSERT_NE(lobby, 0u);

  // B's token with A's id: refused, and nothing is written in A's name.
  pb::Session pretend = b->session();
  pretend.set_account_id(a->id());
  ServiceClient& impostor = *b;
  const pb::Session own = impostor.session();
  impostor.set_session(pretend);
  EXPECT_EQ(impostor.SetData(lobby, "k", "v"), pb::RESULT_ACCESS_DENIED);
  EXPECT_EQ(impostor.Chat(lobby, "hi"), pb::RESULT_ACCESS_DENIED);
  EXPECT_EQ(impostor.Create(pb::LOBBY_PUBLIC, 2).result(), pb::RESULT_ACCESS_DENIED);
  EXPECT_EQ(impostor.Join(lobby).response(), pb::JOIN_NOT_ALLOWED);
  impostor.set_session(own);
  EXPECT_EQ(ValueOf(a->Get(lobby).lobby(), "k"), "");
  EXPECT_TRUE(a->NoneWithin(AnyChat()));
  EXPECT_EQ(a->Get(lobby).lobby().members_size(), 1);

  // No token, or a made-up one: not signed in.
  pb::Session none;
  none.set_account_id(a->id());
  impostor.set_session(none);
  EXPECT_EQ(impostor.Chat(lobby, "hi"), pb::RESULT_NOT_LOGGED_ON);
  none.set_token(std::string(32, '\x01'));
  impostor.set_session(none);
  EXPECT_EQ(impostor.Chat(lobby, "hi"), pb::RESULT_NOT_LOGGED_ON);
  EXPECT_FALSE(impostor.OpenEvents());
  impostor.set_session(own);
}

TEST_F(AccountsTest, ASecondSignInEndsTheFirstSession) {
  const DeviceKey key = DeviceKey::Make();
  auto first = Client(key);
  ASSERT_TRUE(first->SignIn("Same"));
  auto second = Client(key);
  ASSERT_TRUE(second->SignIn("Same"));
  EXPECT_EQ(first->id(), second->id());
  pb::Event e;
  ASSERT_TRUE(first->WaitFor([](const pb::Event& ev) { return ev.has_ended(); }, &e));
  EXPECT_TRUE(first->StreamEnded());
  EXPECT_EQ(first->Create(pb::LOBBY_PUBLIC, 2).result(), pb::RESULT_NOT_LOGGED_ON);
  EXPECT_EQ(second->Create(pb::LOBBY_PUBLIC, 2).result(), pb::RESULT_OK);
}

TEST(PersonaNames, AreCutAtACharacterToThirtyTwoUnits) {
  struct Case {
    std::string in;
    std::string want;
  } cases[] = {
      {"Alice", "Alice"},
      {std::string(40, 'a'), std::string(32, 'a')},
      {"tab\there", "tabhere"},
      {"bad\xff\xfe" "byte", "badbyte"},
      {"\xc0\xaf" "overlong", "overlong"},
      // 31 units and a character that takes two: it does not fit.
      {std::string(31, 'a') + "\xf0\x9f\x98\x80", std::string(31, 'a')},
      {std::string(30, 'a') + "\xf0\x9f\x98\x80" "b", std::string(30, 'a') + "\xf0\x9f\x98\x80"},
      {"\xe3\x81\x82\xe3\x81\x84", "\xe3\x81\x82\xe3\x81\x84"},
      {"cut\xe3\x81", "cut"},
  };
  for (const auto& c : cases) EXPECT_EQ(vrkserver::CutPersonaName(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace servertest
