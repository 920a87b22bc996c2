// A player of the session-task tests against a vrkgame-server the test
// starts: a storefront client signed in with its own save folder, the
// online layer and network over it, the session tasks and the room finder,
// stepped as the game thread steps them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/room_finder.h"
#include "online/session_manager.h"
#include "online/session_tasks.h"
#include "storefront/storefront.h"
#include "support/idle_session_tasks.h"
#include "support/callback_pump.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace session_tasks_support {

struct ServicePlayer {
  ServicePlayer(const testsupport::VrkgameServerProcess& server, const std::filesystem::path& save,
                const std::string& name) {
    storefront::ServiceConfig config;
    config.address = server.address;
    config.fingerprint = server.fingerprint;
    config.persona_name = name;
    client = std::make_unique<storefront::Client>(storefront::MakeServiceBackend(config));
    storefront::Config c;
    c.save_dir = save.string();
    signed_in = client->Init(c) && Pump([&] { return client->friends().BLoggedOn(); }, 20000);
    layer = std::make_unique<OnlineLayer>(*client);
    layer->set_wait_timeout_ms(10000);
    network = std::make_unique<CNetwork>(*layer);
    network->set_network_query([] { return 1; });
    network->StartOnlineServices();
    network->FillLocalUser();
    network->session().ActivateSessionSignaling();
    tasks = std::make_unique<SessionTasks>(*network, screens, 12);
    finder = std::make_unique<RoomFinder>(*network);
  }
  ~ServicePlayer() {
    finder.reset();
    tasks.reset();
    network.reset();
    layer.reset();
    client->Shutdown();
  }
  bool Pump(const std::function<bool()>& done, int ms) { return testsupport::PumpCallbacks(*client, done, ms); }
  // Frames of the game thread until done holds.
  bool Frames(const std::function<bool()>& done, int ms = 30000) {
    return Pump(
        [&] {
          network->session().Update();
          tasks->UpdateFrame();
          finder->UpdateFrame();
          return done();
        },
        ms);
  }
  testsupport::IdleSessionTasks screens;
  std::unique_ptr<storefront::Client> client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<SessionTasks> tasks;
  std::unique_ptr<RoomFinder> finder;
  bool signed_in = false;
};

}  // namespace session_tasks_support
}  // namespace online
