// Public header of src/gallery (namespace gallery): the gallery scene (44).
//
// Twelve category rows on the left (the last leaves), a grid of thumbnails
// for the current category, a picture viewer with pan, zoom and pages, the
// movies through the movie list, and the voices, music and win demos
// through the gallery's sound player (a provider of its own). A locked item
// of unlock kind 1 can be bought with play points after a yes/no question
// whose cursor starts on "no".
//
// The scene reads its lists and pictures on the frame it is entered, on the
// game thread: they are small, and a loader that could not start would
// leave the screen black for good. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "gallery/gallery_lists.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"

namespace gallery {

// The states of the scene.
enum GalleryState : int32_t {
  kGalleryCategories = 0,
  kGalleryGrid = 1,
  kGalleryMovie = 2,
  kGalleryViewer = 3,
  kGallerySound = 4,
  kGalleryEntry = 5,
  kGalleryLoading = 6,
  kGalleryPictureLoading = 7,
  kGalleryFadeIn = 8,
  kGalleryLeaving = 9,
  kGalleryPurchase = 10,
  kGalleryPurchaseMessage = 11,
};

// What a frame of the sound player comes to: it stays open, it has closed,
// or it hands the frame over to the win demo scene (12), which plays the
// demo it asked for and comes back to the gallery with entry code 0 (the
// player keeps its list and cursor meanwhile).
enum class GallerySoundStep : int32_t { kOpen, kClosed, kPlaysWinDemo };

// What the gallery asks of its sound player (voices, music, win demos).
class GallerySoundPlayer {
 public:
  virtual ~GallerySoundPlayer() = default;
  // Opens the list of `group` (a character; -1 the music) in list mode
  // (voices and music) or win-demo mode, for the gallery item `flag_id`.
  virtual void Open(int32_t group, bool list_mode, int32_t flag_id) = 0;
  // One frame.
  virtual GallerySoundStep Update() = 0;
  virtual void Draw() = 0;
  virtual void Release() = 0;
  // Whether the player's own picture is up (the gallery draws its grid
  // under the fades before and after).
  virtual bool Showing() const = 0;
};

class CGalleryScene : public scene::InputScene {
 public:
  // The player its voice, music and win-demo items open in.
  // `online`: the session whose break the gallery gives way to.
  CGalleryScene(scene::SceneSessionProvider& online, GallerySoundPlayer& sound_player);
  ~CGalleryScene() override;
  void Enter() override;
  // One frame: the main menu once the scene is over (the dispatcher then
  // releases it), the win demo scene for a demo the sound player plays,
  // else Stay. The gallery reads its pads itself: the frame's menu input
  // is left aside.
  scene::SceneChange Step(const scene::MenuInput& input) override;
  void Draw() override;
  void Release() override;

  // What the tests look at.
  bool Alive() const;
  int32_t State() const;
  int32_t Category() const;
  const GalleryCategoryList& List(int32_t category) const;
  const GalleryItem& Item(int32_t index) const;
  const GalleryTexts& Texts() const;
  int32_t ViewerPage() const;
  bool ViewerHasPicture() const;
  float ViewerScale() const;

 private:
  struct Work;
  scene::SceneSessionProvider& online_;
  GallerySoundPlayer& sound_player_;
  std::unique_ptr<Work> w_;
};


}  // namespace gallery
