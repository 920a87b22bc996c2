// vrkgame-server: the online service the game signs in to.
//
//   vrkgame-server [--data DIR] [--listen HOST:PORT] [--database URL]
//
// --data DIR       the server's folder: its certificate and key, and the
//                  SQLite database when no database URL is given
//                  (default ./server-data)
// --listen ADDR    where to listen (default 0.0.0.0:47610; port 0 takes a
//                  free one, printed on start)
// --database URL   a PostgreSQL connection string, for several servers that
//                  share one database; VRKGAME_SERVER_DATABASE gives it too
//                  (better: it keeps a password off the command line)
// --disconnect-grace MS  how long a lost client's lobby place is kept
// --process-timeout MS   with a shared database: how long another server
//                  may be silent before its clients leave their lobbies
// --no-rate-limits for load tests only
// --relay          run as a relay instead: forward peer packets for the
//                  pairs whose tickets the servers hand out, on UDP --listen
//                  (default 0.0.0.0:47620); prints its counters when it stops
// --relay-key FILE the key relays and servers share (default DIR/relay.key,
//                  made on first use, owner-only)
// --offer-relay HOST:PORT  a relay this server hands tickets for (repeat for
//                  more); each needs the same relay key
//
// Exit codes: 0 after SIGINT or SIGTERM, 1 when it cannot start, 2 for a
// bad command line.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "lib/relay.h"
#include "lib/server.h"
#include "lib/tls.h"

namespace {

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: vrkgame-server [--data DIR] [--listen HOST:PORT] [--database URL]\n"
               "                      [--disconnect-grace MS] [--process-timeout MS] [--no-rate-limits]\n"
               "                      [--relay-key FILE] [--offer-relay HOST:PORT ...]\n"
               "       vrkgame-server --relay [--listen HOST:PORT] [--data DIR] [--relay-key FILE]\n");
}

}  // namespace

int main(int argc, char** argv) {
  vrkserver::ServerConfig config;
  config.data_dir = "server-data";
  bool relay_role = false;
  bool listen_given = false;
  if (const char* url = std::getenv("VRKGAME_SERVER_DATABASE")) config.database_url = url;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vrkgame-server: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--data") {
      config.data_dir = value();
    } else if (arg == "--listen") {
      config.listen = value();
      listen_given = true;
    } else if (arg == "--relay") {
      relay_role = true;
    } else if (arg == "--relay-key") {
      config.relay_key_file = value();
    } else if (arg == "--offer-relay") {
      config.relays.push_back(value());
    } else if (arg == "--database") {
      config.database_url = value();
    } else if (arg == "--disconnect-grace") {
      char* end = nullptr;
      const char* v = value();
      const long long ms = std::strtoll(v, &end, 10);
      if (*v == '\0' || *end != '\0' || ms < 0 || ms > 600000) {
        std::fprintf(stderr, "vrkgame-server: --disconnect-grace takes 0 to 600000 milliseconds\n");
        return 2;
      }
      config.disconnect_grace_ms = ms;
    } else if (arg == "--process-timeout") {
      char* end = nullptr;
      const char* v = value();
      const long long ms = std::strtoll(v, &end, 10);
      if (*v == '\0' || *end != '\0' || ms < 200 || ms > 600000) {
        std::fprintf(stderr, "vrkgame-server: --process-timeout takes 200 to 600000 milliseconds\n");
        return 2;
      }
      config.process_timeout_ms = ms;
    } else if (arg == "--no-rate-limits") {
      config.limits = vrkserver::RateLimits::Unlimited();
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "vrkgame-server: unknown switch %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }

  // The signals go to one thread that waits for them; every thread made
  // after this inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::string error;
  if (relay_role) {
    if (!listen_given) config.listen = "0.0.0.0:47620";
    return vrkserver::RunRelay(config, signals);
  }
  auto server = vrkserver::Server::Start(config, &error);
  if (!server) {
    std::fprintf(stderr, "vrkgame-server: %s\n", error.c_str());
    return 1;
  }
  const auto colon = config.listen.rfind(':');
  const std::string host = colon == std::string::npos ? config.listen : config.listen.substr(0, colon);
  std::printf("vrkgame-server: %s certificate %s/server-cert.pem\n",
              server->certificate_created() ? "made the" : "using the", config.data_dir.c_str());
  std::printf("vrkgame-server: certificate fingerprint SHA256 %s\n",
              vrkserver::FingerprintText(server->fingerprint()).c_str());
  std::printf("vrkgame-server: storage %s\n", config.database_url.empty() ? "SQLite" : "PostgreSQL");
  std::printf("vrkgame-server: listening on %s:%d\n", host.c_str(), server->port());
  std::fflush(stdout);

  std::thread waiter([&] {
    int sig = 0;
    sigwait(&signals, &sig);
    server->Shutdown();
  });
  server->Wait();
  // Shutdown came from elsewhere: wake the waiter.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  server.reset();
  std::printf("vrkgame-server: stopped\n");
  return 0;
}
