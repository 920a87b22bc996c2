// Network-menu parts a test must hand in but never looks at: menu music
// that plays nothing, a picture source that finds no picture, a chat sound
// maker that makes no sound, and a player card with nothing on it whose
// pictures resolve at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "netwidgets/menu_bgm.h"
#include "netwidgets/net_board_loader.h"
#include "netwidgets/net_chat_sounds.h"
#include "netwidgets/net_resources.h"

namespace net_menu_fakes {

class NoMusic final : public netwidgets::MenuMusic {
 public:
  bool IsLocked() override { return false; }
  int32_t PlayingTrack() override { return -1; }
  int32_t CurrentTrack() override { return -1; }
  void StopAndFree() override {}
  void Play(int32_t) override {}
  void Stop() override {}
  bool IsValidTrack(int32_t track) override { return netwidgets::InMenuTrackRange(track); }
};

class NoPictures final : public netwidgets::NetPictureSource {
 public:
  gfx::DxTexHandle LoadPicture(const char*) override { return nullptr; }
  void ReleasePicture(gfx::DxTexHandle) override {}
};

class NoSounds final : public netwidgets::ChatSoundFactory {
 public:
  std::unique_ptr<netwidgets::ChatSound> Load(const std::string&) override { return nullptr; }
};

// `cached`: whether the part caches alone already resolve its pictures
// (a card made fresh does not: its first preparation loads them).
class BlankCard final : public netwidgets::NetBoardCard {
 public:
  explicit BlankCard(bool cached = false) : cached_(cached) {}
  void Clear() override {}
  bool PrepareTextures(bool cache_only) override { return !cache_only || cached_; }
  void ReleaseTextures(bool) override {}
  void SetKind(int32_t) override {}
  int32_t Kind() const override { return 0; }
  void SetPart(int32_t, int32_t) override {}
  int32_t Part(int32_t) const override { return 0; }
  void SetName(const std::string&) override {}
  void SetInfo(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void SetLines(const std::string&, const std::string&) override {}
  void Draw(int32_t, int32_t, int32_t, int32_t) override {}
  int32_t PictureWidth() const override { return 0; }

 private:
  bool cached_;
};

}  // namespace net_menu_fakes
