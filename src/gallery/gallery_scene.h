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

// What the gallery asks of its sound player (voices, music, win demos).
class GallerySoundPlayer {
 public:
  virtual ~GallerySoundPlayer() = default;
  // Opens the list of `group` (a character; -1 the music) in list mode
  // (voices and music) or win-demo mode, for the gallery item `flag_id`.
  virtual void Open(int32_t group, bool list_mode, int32_t flag_id) = 0;
  // One frame; true once the player has closed.
  virtual bool Update() = 0;
  virtual void Draw() = 0;
  virtual void Release() = 0;
  // Whether the player's own picture is up (the gallery draws its grid
  // under the fades before and after).
  virtual bool Showing() const = 0;
};

class CGalleryScene : public scene::SceneObject {
 public:
  // The player its voice, music and win-demo items open in.
  explicit CGalleryScene(GallerySoundPlayer& sound_player);
  ~CGalleryScene() override;
  void Enter() override;
  // -1 once the scene is over (the dispatcher then releases it and goes
  // to the main menu).
  int32_t Update() override;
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
  GallerySoundPlayer& sound_player_;
  std::unique_ptr<Work> w_;
};


}  // namespace gallery
