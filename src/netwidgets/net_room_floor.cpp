/*
 * Builds three animations from pattern set 1, then advances and draws them around one fixed
 * centre. The loaded_ flag gates Update, Release and Draw, so without the pattern data nothing of
 * the floor is drawn.
 */
#include "netwidgets/net_room_floor.h"

namespace netwidgets {

namespace {

constexpr int32_t kFloorLayer = 5;
constexpr int32_t kFloorFrontLayer = 50;
constexpr int32_t kRoomTitleLayer = 181;

void Show(scene::CPaniData_AnimeManager& set, const char* name, bool visible, int32_t layer) {
  if (scene::CPaniData_Anime* a = set.FindByName(name)) {
    a->SetPosition(640, 360);
    a->SetPrio(layer);
    a->SetView(visible ? 1 : 0);
  }
}

}  // namespace

void RoomFloorAnime::Load(CNetworkMenuResourceData& resources) {
  // Lets an earlier load go first, so a second Load does not add the same three names again.
  Release();
  NetPatternSet& parts = resources.PatternSet(1);
  if (!parts.IsLoaded()) return;
  scene::AddAnimeFramesByFormat(scene::AddNamedAnime(&set_, &parts.Data(), "Line", 1), "room_line%02d", 0, 1, 5);
  scene::AddAnimeFramesByFormat(scene::AddNamedAnime(&set_, &parts.Data(), "Info", 1), "room_info%02d", 1, 1, 5);
  // Twelve cells of 60 frames each, so one pass over the floor takes 720 frames.
  scene::AddAnimeFramesByFormat(scene::AddNamedAnime(&set_, &parts.Data(), "Floor", 12), "room_floor_%03d", 0, 12,
                                60);
  loaded_ = true;
}

void RoomFloorAnime::Update() {
  if (loaded_) set_.Update();
}

void RoomFloorAnime::Release() {
  if (loaded_) set_.Finalize();
  loaded_ = false;
}

void RoomFloorAnime::Draw(bool show_info, NetTextFonts& fonts) {
  if (!loaded_) return;
  Show(set_, "Line", true, kFloorFrontLayer);
  // Hidden through its view flag rather than removed, so show_info may change between frames
  // without a reload.
  Show(set_, "Info", show_info, kFloorFrontLayer);
  Show(set_, "Floor", true, kFloorLayer);
  if (show_info && fonts.HasFont(0))
    fonts.DrawGlyph(nullptr, kAlignLeft, 656, 170, "%L1%", 0xFFFFFFFFu, kFloorFrontLayer, false, 100, 100, 0);
  set_.Render();
}

void DrawRoomTitle(NetNameDrawer& names, const NetEntryName& entry) {
  names.DrawNetEntryNameText(92, 34, 1, entry, kRoomTitleLayer);
}

}  // namespace netwidgets
