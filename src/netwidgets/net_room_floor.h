// A player-match room screen's floor (namespace netwidgets): the floor's
// slow light, the line along its front and, while the room's information
// shows, its frame with the button that opens it; and the room's title.
// The room screen loads it once the menu's part data is loaded, steps it
// once a frame and draws it. Game thread only.
#pragma once

#include <cstdint>

#include "netwidgets/net_names.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_text.h"

namespace netwidgets {

class RoomFloorAnime {
 public:
  RoomFloorAnime() = default;
  ~RoomFloorAnime() { Release(); }
  RoomFloorAnime(const RoomFloorAnime&) = delete;
  RoomFloorAnime& operator=(const RoomFloorAnime&) = delete;

  // "Line", "Info" and "Floor" (twelve cells of a second each) from
  // pattern set 1; nothing without it.
  void Load(CNetworkMenuResourceData& resources);
  void Update();
  void Release();
  // The information frame and its button glyph only when `show_info`.
  void Draw(bool show_info, NetTextFonts& fonts);
  bool Loaded() const { return loaded_; }
  scene::CPaniData_AnimeManager& Set() { return set_; }

 private:
  scene::CPaniData_AnimeManager set_;
  bool loaded_ = false;
};

// The room's title: its entry name at the top left.
void DrawRoomTitle(NetNameDrawer& names, const NetEntryName& entry);

}  // namespace netwidgets
