/*
 * Hands the gallery a sound player that keeps no state: Open only reports, and Update returns true
 * from its first call.
 */
#include "app/gallery_sound_stand_in.h"

#include "gallery/gallery_scene.h"
#include "scene/not_built.h"

namespace app {

namespace {

class GallerySoundStandIn : public gallery::GallerySoundPlayer {
 public:
  void Open(int32_t, bool, int32_t) override { scene::ReportNotBuiltOnce("The gallery sound player"); }
  bool Update() override { return true; }
  void Draw() override {}
  void Release() override {}
};

}  // namespace

void InstallGallerySoundStandIn() {
  // Static, so the pointer passed on stays valid after this function returns.
  static GallerySoundStandIn stand_in;
  gallery::SetGallerySoundPlayer(&stand_in);
}

}  // namespace app
