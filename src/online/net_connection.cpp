/*
 * Turns the network layer's status into error codes for a running check and into error kinds for
 * the menus. Start or Restart arms the check; Update then counts its calls, has the member table
 * broadcast a connect on some of them and judges the layer's status. Fail stores an error, which
 * later Updates return unchanged. The Net_ functions keep no state and rank the status words above
 * the layer's own status.
 */
#include "online/net_connection.h"

namespace online {

void NetConnCheck::Start() {
  if (active_) return;
  Restart();
}

void NetConnCheck::Restart() {
  calls_ = 0;
  error_ = 0;
  detail_ = 0;
  active_ = true;
}

void NetConnCheck::Reset() {
  active_ = false;
  calls_ = 0;
  error_ = 0;
  detail_ = 0;
}

int32_t NetConnCheck::Fail(int32_t error, int32_t detail) {
  error_ = error;
  detail_ = detail;
  return error_;
}

int32_t NetConnCheck::Update(const NetLayerStatus& layer, SessionMemberTable* members, bool alternate_port) {
  if (!active_) return 0;
  if (error_ != 0) return error_;
  const int32_t call = calls_++;
  // Calls 0, 4, 8 and so on broadcast; the table's own error is read only on those calls and comes
  // before the layer's status.
  if (!alternate_port && members && call % 4 == 0) {
    if (members->error() != 0) return Fail(kConnCheckTableFailed, members->error());
    members->BroadcastConnect();
  }
  switch (layer.status) {
    case 4:
      if (layer.sub_kind >= 1 && layer.sub_kind <= 7) return 0;
      if (layer.sub_kind == 8) return Fail(kConnCheckSubKindFailed, layer.sub_error);
      return Fail(kConnCheckUnexpected, 0);
    case -3: return Fail(kConnCheckSubKindFailed, layer.stop_error);
    case -2: return Fail(kConnCheckStopped, layer.error_flag ? layer.error_value : 0);
    case -1: return Fail(kConnCheckFailed, layer.error_flag ? layer.error_value : 0);
    default: return Fail(kConnCheckUnexpected, 0);
  }
}

bool Net_IsFatalError(const NetStatusWords& words) {
  return words.network_error || words.connection_states[0] == 1 || words.connection_states[1] == 1;
}

namespace {

// The order of the tests is the priority: a fatal word gives 3 even when a flag word or the layer
// would name another kind.
int32_t ErrorKind(const NetStatusWords& words, const NetLayerStatus& layer, bool short_form) {
  if (Net_IsFatalError(words)) return 3;
  if (words.online_status_flags & 2) return 1;
  if (words.second_status_flags & 2) return 2;
  if (layer.status == 4) return layer.sub_kind == 8 ? 7 : 0;
  if (layer.status >= 0) return 0;
  if (layer.status == -2) return short_form ? 0 : (layer.error_flag && layer.error_value == 1 ? 17 : 6);
  if (layer.status == -1) return short_form ? 0 : 5;
  return 7;
}

}  // namespace

int32_t Net_GetErrorKind(const NetStatusWords& words, const NetLayerStatus& layer) {
  return ErrorKind(words, layer, false);
}

int32_t Net_GetErrorKindShort(const NetStatusWords& words, const NetLayerStatus& layer) {
  return ErrorKind(words, layer, true);
}

}  // namespace online
