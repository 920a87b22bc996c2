/*
 * Builds the online services over one storefront client and updates the branch, status and
 * connection words they work with.
 */
#include "online/online_layer.h"

#include "storefront/storefront.h"

namespace online {

OnlineLayer::OnlineLayer(storefront::Client& client)
    : client_(client),
      sessions_(client),
      boards_(client, branch_, status_flags_),
      cloud_(client, branch_) {}

OnlineLayer::~OnlineLayer() = default;

void OnlineLayer::UpdateBranchFromStorefront() {
  char name[64];
  branch_.beta.store(client_.GetCurrentBetaName(name, sizeof name) ? 1 : 0);
}

void OnlineLayer::MarkConnectionLost() {
  // A failed exchange reloads flags, so bits another thread changed meanwhile are kept. If the
  // online bit is already clear, nothing is written and the lost bit is not raised.
  uint32_t flags = status_flags_.load();
  while ((flags & kOnlineStatusOnline) != 0 &&
         !status_flags_.compare_exchange_weak(flags, (flags & ~kOnlineStatusOnline) | kOnlineStatusLost)) {
  }
}

int32_t OnlineLayer::UpdateConnectionType() {
  connection_type_.store(ConnectionTypeOf(ListNetAdapters()));
  return 0;
}

OnlineLayer& DefaultOnlineLayer() {
  static OnlineLayer layer(storefront::Default());
  return layer;
}

}  // namespace online
