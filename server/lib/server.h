// vrkgame-server as a library: the storage, the semantics and the gRPC
// transport put together. main() and the tests start one with Start and
// stop it with Shutdown (or by destroying it).
//
// The data folder holds the TLS certificate and its key and, without a
// database URL, the SQLite database. With a PostgreSQL URL several servers
// share one database and the lobbies in it.
#pragma once

#include <signal.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records.h"
#include "service.h"

namespace vrkserver {

struct ServerConfig {
  std::string data_dir;
  std::string listen = "0.0.0.0:47610";  // port 0 takes a free one
  std::string database_url;              // empty: SQLite in data_dir
  int database_connections = 8;
  RateLimits limits;
  RecordLimits records;
  // A session whose stream ended leaves its lobby this long after, unless
  // a new stream came meanwhile.
  int64_t disconnect_grace_ms = 3000;
  // Several processes on one database: one silent this long is taken for
  // crashed, and the clients it held leave their lobbies as disconnected.
  int64_t process_timeout_ms = 10000;
  // Peer relays: the key they share with this server (empty: data_dir's
  // relay.key) and the relays (HOST:PORT, IPv4) it hands tickets for.
  std::string relay_key_file;
  std::vector<std::string> relays;
};

// The relay role: runs a relay on config.listen (UDP) until one of the
// signals arrives. The process's exit code.
int RunRelay(const ServerConfig& config, const sigset_t& signals);

class Server {
 public:
  virtual ~Server() = default;
  // Null with a message in error when it cannot start.
  static std::unique_ptr<Server> Start(const ServerConfig& config, std::string* error);

  virtual int port() const = 0;
  virtual const std::string& certificate_pem() const = 0;
  virtual const std::string& fingerprint() const = 0;  // 32 bytes
  virtual bool certificate_created() const = 0;
  virtual Service& service() = 0;
  virtual EventHub& hub() = 0;
  virtual Storage& storage() = 0;
  // Blocks until Shutdown (from another thread or a signal handler's
  // helper thread).
  virtual void Wait() = 0;
  virtual void Shutdown() = 0;
};

}  // namespace vrkserver
