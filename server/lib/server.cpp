// The transport: the protocol's calls over gRPC with TLS. Unary calls run
// on gRPC's synchronous workers and go straight to the Service; each event
// stream is an asynchronous call fed by the EventHub.
#include "server.h"

#include <arpa/inet.h>
#include <grpcpp/grpcpp.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "data_transport.h"
#include "peers.h"
#include "relay.h"
#include "tls.h"
#include "vrkgame_service.grpc.pb.h"

namespace vrkserver {

namespace {

// The largest request is a piece of a cloud file write (1 MiB and its
// framing); anything much larger is not ours.
constexpr int kMaxRequestBytes = static_cast<int>(kMaxFilePieceBytes) + 64 * 1024;
// Events waiting for a slow client; past this the client is too far
// behind to catch up and its stream ends (it reconnects and rereads).
constexpr size_t kMaxQueuedEvents = 4096;
// Threads that write the event streams (and open them, which reads the
// database).
constexpr int kEventThreads = 4;

using Base = proto::GameService::WithAsyncMethod_Events<proto::GameService::Service>;

std::string PeerHost(const std::string& peer) {
  // "ipv4:1.2.3.4:5678" or "ipv6:[::1]:5678": the budget is the host's.
  const auto colon = peer.rfind(':');
  return colon == std::string::npos ? peer : peer.substr(0, colon);
}

class LostStreams {
 public:
  explicit LostStreams(Service& service, int64_t grace_ms) : service_(service), grace_ms_(grace_ms) {
    thread_ = std::thread([this] { Run(); });
  }
  ~LostStreams() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Add(uint64_t account, const Bytes& hash) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms_), account, hash});
    }
    wake_.notify_all();
  }

 private:
  struct Entry {
    std::chrono::steady_clock::time_point due;
    uint64_t account;
    Bytes hash;
  };
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_ || !pending_.empty()) {
      if (pending_.empty()) {
        wake_.wait(lock);
        continue;
      }
      // A server that stops lets its clients go at once: with a shared
      // database their lobbies live on, and nobody else would take them
      // out of them.
      const auto due = pending_.front().due;
      if (!stop_ && std::chrono::steady_clock::now() < due) {
        wake_.wait_until(lock, due);
        continue;
      }
      Entry e = std::move(pending_.front());
      pending_.pop_front();
      lock.unlock();
      service_.StreamLost(e.account, e.hash);
      lock.lock();
    }
  }
  Service& service_;
  int64_t grace_ms_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Entry> pending_;
  bool stop_ = false;
  std::thread thread_;
};

// Says every so often that this process is alive, and lets go of the
// clients of processes that fell silent.
class ProcessBeat {
 public:
  ProcessBeat(Service& service, int64_t timeout_ms)
      : service_(service), timeout_ms_(timeout_ms), every_ms_(std::clamp<int64_t>(timeout_ms / 4, 50, 5000)) {
    service_.Beat(timeout_ms_);  // alive before the first client comes
    thread_ = std::thread([this] { Run(); });
  }
  ~ProcessBeat() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    service_.EndBeat();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(every_ms_), [this] { return stop_; })) {
      lock.unlock();
      const int lost = service_.Beat(timeout_ms_);
      if (lost > 0) std::printf("vrkgame-server: %d clients of a silent server let go\n", lost);
      std::fflush(stdout);
      lock.lock();
    }
  }
  Service& service_;
  int64_t timeout_ms_;
  int64_t every_ms_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

class Transport final : public Base {
 public:
  explicit Transport(vrkserver::Service& service) : service_(service) {}

#define VRK_UNARY(Name)                                                                            \
  grpc::Status Name(grpc::ServerContext*, const proto::Name##Request* req, proto::Name##Reply* reply) \
      override {                                                                                   \
    *reply = service_.Name(*req);                                                                  \
    return grpc::Status::OK;                                                                       \
  }
  VRK_UNARY(SignIn)
  VRK_UNARY(SignOut)
  VRK_UNARY(SetPersonaName)
  VRK_UNARY(GetPersonas)
  VRK_UNARY(CreateLobby)
  VRK_UNARY(ListLobbies)
  VRK_UNARY(JoinLobby)
  VRK_UNARY(LeaveLobby)
  VRK_UNARY(GetLobby)
  VRK_UNARY(SetLobbyData)
  VRK_UNARY(DeleteLobbyData)
  VRK_UNARY(SetMemberData)
  VRK_UNARY(SetLobbySettings)
  VRK_UNARY(SetLobbyOwner)
  VRK_UNARY(KickMember)
  VRK_UNARY(SendChat)
  VRK_UNARY(Invite)
#undef VRK_UNARY

  grpc::Status GetChallenge(grpc::ServerContext* ctx, const proto::ChallengeRequest* req,
                            proto::ChallengeReply* reply) override {
    *reply = service_.GetChallenge(*req, PeerHost(ctx->peer()));
    return grpc::Status::OK;
  }

 private:
  // The base class has a Service of its own.
  vrkserver::Service& service_;
};

// The event streams run on a completion queue of their own, whose threads
// wait on it without a time-out. (gRPC's callback streams would bring its
// shared callback threads, which stop polling for a tenth of a second
// after each idle second: every request that arrived meanwhile, on any
// method, waited for them.)
class EventCall;

// One completion a call waits for.
class Step {
 public:
  using Handler = void (EventCall::*)(bool);
  Step(EventCall* call, Handler handler) : call_(call), handler_(handler) {}
  void Run(bool ok);

 private:
  EventCall* call_;
  Handler handler_;
};

class EventStreams {
 public:
  EventStreams(Transport& calls, Service& semantics, EventHub& events, LostStreams& gone,
               std::unique_ptr<grpc::ServerCompletionQueue> cq)
      : transport(calls), service(semantics), hub(events), lost(gone), cq_(std::move(cq)) {}
  // The first waiting call, and the threads.
  void Start(int threads);
  // Every open stream is ended (its client hears that the server stops);
  // then no new ones. Before the gRPC server's own shutdown.
  void EndAll();
  // After the gRPC server's shutdown: the queue drains and its threads end.
  // The queue is shut only once every call is gone: a cancelled call still
  // takes its last steps (its finish, a write the hub pushed) on it, and a
  // step begun on a queue that is shut aborts the process. The server's
  // shutdown has cancelled them all, so they go quickly; the bound is for
  // a call the library never returns.
  void Stop() {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!open_) return;
      if (!drained_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_ == 0; })) {
        std::fprintf(stderr, "vrkgame-server: %d event streams did not end; stopping anyway\n", calls_);
      }
      open_ = false;
      cq_->Shutdown();
    }
    for (auto& t : threads_) t.join();
    threads_.clear();
  }
  ~EventStreams() { Stop(); }

  // A call to accept the next stream, unless the queue is shutting down.
  void Await();
  // False once the streams are ending.
  bool Opened(EventCall* call) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!accepting_) return false;
    live_.insert(call);
    return true;
  }
  void Closed(EventCall* call) {
    std::lock_guard<std::mutex> lock(mutex_);
    live_.erase(call);
  }
  // A call is about to be deleted (whether or not it ever opened).
  void Gone() {
    std::lock_guard<std::mutex> lock(mutex_);
    --calls_;
    drained_.notify_all();
  }

  Transport& transport;
  Service& service;
  EventHub& hub;
  LostStreams& lost;

 private:
  std::unique_ptr<grpc::ServerCompletionQueue> cq_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  bool open_ = true;
  bool accepting_ = true;
  std::set<EventCall*> live_;
  // Calls made and not yet deleted, the one waiting for a client included.
  int calls_ = 0;
  std::condition_variable drained_;
};

// What the hub holds: outlives the call, which it reaches while it is
// there.
class WriterLink final : public EventStream {
 public:
  void Deliver(const Bytes& body) override;
  void End() override;

  std::mutex mutex;
  EventCall* call = nullptr;
};

// One client's event stream, from the wait for it to its end.
class EventCall {
 public:
  EventCall(EventStreams& streams, grpc::ServerCompletionQueue* cq) : streams_(streams) {
    ctx_.AsyncNotifyWhenDone(&done_step_);
    streams_.transport.RequestEvents(&ctx_, &request_, &writer_, cq, cq, &accepted_step_);
  }

  // From the hub (any thread).
  void Push(const Bytes& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finishing_) return;
    if (queue_.size() >= kMaxQueuedEvents) {
      // Too far behind to catch up: the stream ends (the client
      // reconnects and rereads).
      finishing_ = true;
      queue_.clear();
      status_ = grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED, "too many events waiting");
      if (!writing_) FinishLocked();
      return;
    }
    queue_.push_back(body);
    if (!writing_) WriteNextLocked();
  }
  // What is queued still goes out (the event that says why), then the end.
  void EndStream(const grpc::Status& status = grpc::Status::OK) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finishing_) return;
    finishing_ = true;
    status_ = status;
    if (!writing_ && queue_.empty()) FinishLocked();
  }

  void OnAccepted(bool ok) {
    if (!ok) {  // the server is stopping: this call never began
      streams_.Gone();
      delete this;
      return;
    }
    {
      // The call stays until the stream is in place or refused: the
      // client may go away meanwhile, and the call's end waits for this.
      std::lock_guard<std::mutex> lock(mutex_);
      opening_ = true;
    }
    streams_.Await();
    uint64_t account = 0;
    Bytes hash;
    const auto result = streams_.service.OpenStream(request_.session(), &account, &hash);
    const bool stopping = result == proto::RESULT_OK && !streams_.Opened(this);
    bool attach = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (result != proto::RESULT_OK || stopping || finishing_) {
        if (!finishing_) {
          finishing_ = true;
          if (stopping) {
            status_ = grpc::Status(grpc::StatusCode::UNAVAILABLE, "the server is stopping");
          } else if (result == proto::RESULT_FAIL) {
            status_ = grpc::Status(grpc::StatusCode::UNAVAILABLE, "storage");
          } else {
            status_ = grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "not signed in");
          }
        }
        if (!writing_) FinishLocked();
      } else {
        account_ = account;
        hash_ = hash;
        link_ = std::make_shared<WriterLink>();
        link_->call = this;
        // The first event says the stream is in place: queued before the
        // hub knows the stream, so nothing overtakes it.
        proto::Event hello;
        Bytes body;
        hello.SerializeToString(&body);
        queue_.push_back(body);
        WriteNextLocked();
        attach = true;
      }
    }
    if (attach) {
      streams_.hub.Attach(account_, hash_, link_);
    } else if (result == proto::RESULT_OK) {
      // Opened but not kept: let go as any stream that ends.
      streams_.lost.Add(account, hash);
    }
    bool ends = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      opening_ = false;
      ends = EndsLocked();
    }
    if (ends) End();
  }

  void OnWritten(bool ok) {
    std::unique_lock<std::mutex> lock(mutex_);
    writing_ = false;
    if (!ok) {
      finishing_ = true;
      queue_.clear();
    }
    if (!queue_.empty()) {
      WriteNextLocked();
    } else if (finishing_) {
      FinishLocked();
    }
    const bool ends = EndsLocked();
    lock.unlock();
    if (ends) End();
  }

  void OnFinished(bool) {
    bool ends = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finish_done_ = true;
      ends = EndsLocked();
    }
    if (ends) End();
  }

  // The call is over: finished, or the client went away.
  void OnDone(bool) {
    bool ends = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      finishing_ = true;
      if (ctx_.IsCancelled()) queue_.clear();
      if (!writing_) FinishLocked();
      ends = EndsLocked();
    }
    if (ends) End();
  }

 private:
  void WriteNextLocked() {
    current_.Clear();
    current_.ParseFromString(queue_.front());
    queue_.pop_front();
    current_.set_sequence(++sequence_);
    writing_ = true;
    writer_.Write(current_, &written_step_);
  }
  void FinishLocked() {
    if (finish_started_) return;
    finish_started_ = true;
    writer_.Finish(status_, &finished_step_);
  }
  // True, once, when nothing of the call is outstanding any more: the
  // thread that hears so ends it (and no other touches it after).
  bool EndsLocked() {
    if (!done_ || !finish_done_ || writing_ || opening_ || ended_) return false;
    ended_ = true;
    return true;
  }
  void End() {
    if (link_) {
      {
        std::lock_guard<std::mutex> lock(link_->mutex);
        link_->call = nullptr;
      }
      streams_.hub.Detach(account_, link_.get());
      streams_.lost.Add(account_, hash_);
    }
    streams_.Closed(this);
    streams_.Gone();
    delete this;
  }

  EventStreams& streams_;
  grpc::ServerContext ctx_;
  proto::EventsRequest request_;
  grpc::ServerAsyncWriter<proto::Event> writer_{&ctx_};
  Step accepted_step_{this, &EventCall::OnAccepted};
  Step written_step_{this, &EventCall::OnWritten};
  Step finished_step_{this, &EventCall::OnFinished};
  Step done_step_{this, &EventCall::OnDone};

  std::mutex mutex_;
  uint64_t account_ = 0;
  Bytes hash_;
  std::shared_ptr<WriterLink> link_;
  std::deque<Bytes> queue_;
  proto::Event current_;
  uint64_t sequence_ = 0;
  bool opening_ = false;
  bool writing_ = false;
  bool finishing_ = false;
  bool finish_started_ = false;
  bool finish_done_ = false;
  bool done_ = false;
  bool ended_ = false;
  grpc::Status status_ = grpc::Status::OK;
};

void Step::Run(bool ok) { (call_->*handler_)(ok); }

void WriterLink::Deliver(const Bytes& body) {
  std::lock_guard<std::mutex> lock(mutex);
  if (call) call->Push(body);
}
void WriterLink::End() {
  std::lock_guard<std::mutex> lock(mutex);
  if (call) call->EndStream();
}

void EventStreams::Start(int threads) {
  Await();
  for (int i = 0; i < threads; ++i) {
    threads_.emplace_back([this] {
      void* tag = nullptr;
      bool ok = false;
      while (cq_->Next(&tag, &ok)) static_cast<Step*>(tag)->Run(ok);
    });
  }
}

void EventStreams::Await() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_ || !accepting_) return;
  ++calls_;
  new EventCall(*this, cq_.get());
}

void EventStreams::EndAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  accepting_ = false;
  for (EventCall* call : live_) call->EndStream(grpc::Status(grpc::StatusCode::UNAVAILABLE, "the server is stopping"));
}

// The relays this server hands tickets for, and the key it makes them with.
bool OfferedRelays(const ServerConfig& config, Bytes* key, std::vector<peerproto::Endpoint>* relays,
                   std::string* error) {
  if (config.relays.empty()) return true;
  for (const std::string& text : config.relays) {
    const auto colon = text.rfind(':');
    peerproto::Endpoint e;
    char* end = nullptr;
    const long port = colon == std::string::npos ? 0 : std::strtol(text.c_str() + colon + 1, &end, 10);
    in_addr addr{};
    if (colon == std::string::npos || *end != '\0' || port < 1 || port > 65535 ||
        inet_pton(AF_INET, text.substr(0, colon).c_str(), &addr) != 1) {
      *error = "a relay is offered as IPv4 HOST:PORT, not " + text;
      return false;
    }
    e.set_address(text.substr(0, colon));
    e.set_port(static_cast<uint32_t>(port));
    relays->push_back(e);
  }
  const std::string file = config.relay_key_file.empty() ? config.data_dir + "/relay.key" : config.relay_key_file;
  return LoadOrCreateRelayKey(file, key, error);
}

class ServerImpl final : public Server {
 public:
  int port() const override { return port_; }
  const std::string& certificate_pem() const override { return identity_.certificate_pem; }
  const std::string& fingerprint() const override { return identity_.fingerprint; }
  bool certificate_created() const override { return created_; }
  Service& service() override { return *service_; }
  EventHub& hub() override { return hub_; }
  Storage& storage() override { return *storage_; }
  void Wait() override {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_cv_.wait(lock, [&] { return stopped_; });
  }
  void Shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_) return;
      stopped_ = true;
    }
    // Streams are ended at once; unary calls get a moment to finish.
    if (streams_) streams_->EndAll();
    if (grpc_) grpc_->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(500));
    if (streams_) streams_->Stop();
    stopped_cv_.notify_all();
  }
  ~ServerImpl() override {
    Shutdown();
    probe_.reset();
    grpc_.reset();
    streams_.reset();
    data_transport_.reset();
    records_.reset();
    peer_transport_.reset();
    peers_.reset();
    transport_.reset();
    lost_.reset();
    beat_.reset();
    service_.reset();
    storage_.reset();
  }

  bool Open(const ServerConfig& config, std::string* error) {
    if (config.data_dir.empty()) {
      *error = "no data folder given";
      return false;
    }
    ::mkdir(config.data_dir.c_str(), 0700);
    struct stat st {};
    if (::stat(config.data_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      *error = "the data folder " + config.data_dir + " cannot be made";
      return false;
    }
    if (!LoadOrCreateTlsIdentity(config.data_dir, &identity_, &created_, error)) return false;
    if (config.database_url.empty()) {
      storage_ = OpenSqliteStorage(config.data_dir + "/server.sqlite3", error);
    } else {
      storage_ = OpenPostgresStorage(config.database_url, config.database_connections, error);
    }
    if (!storage_) return false;
    ServiceOptions options;
    options.server_identity = identity_.fingerprint;
    options.limits = config.limits;
    service_ = std::make_unique<Service>(*storage_, hub_, options);
    storage_->SetEventSink([this](const StoredEvent& e) { hub_.Dispatch(e); });
    if (storage_->Shared()) beat_ = std::make_unique<ProcessBeat>(*service_, config.process_timeout_ms);
    lost_ = std::make_unique<LostStreams>(*service_, config.disconnect_grace_ms);
    transport_ = std::make_unique<Transport>(*service_);
    records_ = std::make_unique<Records>(*service_, config.records);
    data_transport_ = MakeDataTransport(*records_);
    Bytes relay_key;
    std::vector<peerproto::Endpoint> relays;
    if (!OfferedRelays(config, &relay_key, &relays, error)) return false;
    peers_ = std::make_unique<PeerDirectory>(*service_, std::move(relay_key), std::move(relays));
    peer_transport_ = MakePeerTransport(*peers_);

    grpc::SslServerCredentialsOptions ssl;
    ssl.pem_key_cert_pairs.push_back({identity_.private_key_pem, identity_.certificate_pem});
    grpc::ServerBuilder builder;
    builder.AddListeningPort(config.listen, grpc::SslServerCredentials(ssl), &port_);
    builder.RegisterService(transport_.get());
    builder.RegisterService(data_transport_.get());
    builder.RegisterService(peer_transport_.get());
    builder.SetMaxReceiveMessageSize(kMaxRequestBytes);
    // Dead clients are found by pings, so their lobbies do not wait for
    // a TCP time-out.
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, 20000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 5000);
    auto events_cq = builder.AddCompletionQueue();
    grpc_ = builder.BuildAndStart();
    if (!grpc_ || port_ == 0) {
      *error = "cannot listen on " + config.listen;
      return false;
    }
    streams_ = std::make_unique<EventStreams>(*transport_, *service_, hub_, *lost_, std::move(events_cq));
    streams_->Start(kEventThreads);
    // The public-address probe: UDP on the same port number where it is
    // free, any free port where not (clients are told which).
    const std::string host = config.listen.substr(0, config.listen.rfind(':'));
    probe_ = UdpProbe::Start(*peers_, host, static_cast<uint16_t>(port_), error);
    if (!probe_) probe_ = UdpProbe::Start(*peers_, host, 0, error);
    if (!probe_) return false;
    return true;
  }

 private:
  TlsIdentity identity_;
  bool created_ = false;
  std::unique_ptr<Storage> storage_;
  EventHub hub_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<ProcessBeat> beat_;
  std::unique_ptr<LostStreams> lost_;
  std::unique_ptr<Transport> transport_;
  std::unique_ptr<EventStreams> streams_;
  std::unique_ptr<Records> records_;
  std::unique_ptr<grpc::Service> data_transport_;
  std::unique_ptr<PeerDirectory> peers_;
  std::unique_ptr<peerproto::PeerService::Service> peer_transport_;
  std::unique_ptr<UdpProbe> probe_;
  std::unique_ptr<grpc::Server> grpc_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopped_cv_;
  bool stopped_ = false;
};

}  // namespace

std::unique_ptr<Server> Server::Start(const ServerConfig& config, std::string* error) {
  auto server = std::make_unique<ServerImpl>();
  std::string message;
  if (!server->Open(config, &message)) {
    if (error) *error = message;
    return nullptr;
  }
  return server;
}

}  // namespace vrkserver
