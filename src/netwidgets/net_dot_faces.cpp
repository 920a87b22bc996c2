/*
 * Fills a table of character faces: each entry reads its two bitmaps, uploads their index pixels
 * as textures and loads one palette set. LoadAll clears the table and loads each entry in turn;
 * Record then hands entries to callers. An entry owns its textures, pictures and palette, so Load
 * clears it before filling it again.
 */
#include "netwidgets/net_dot_faces.h"

#include <algorithm>
#include <cstdio>

#include "core/game_file.h"
#include "gfx/bmp_cut_sheet.h"

namespace netwidgets {

std::string NetDotFacePath(int32_t chara, int32_t side) {
  char path[64];
  std::snprintf(path, sizeof path, "grpdat/Network/dot_face/face_chr%03d_%dp.bmp", static_cast<int>(chara),
                static_cast<int>(side));
  return path;
}

gfx::DxTexHandle CreateNetIndexTexture(const NetBmpPicture& picture) {
  const int32_t w = picture.info.width, h = picture.info.height;
  // The upload reads w * h bytes from the vector, so its size must match exactly, 4096 for a 64 x
  // 64 picture.
  if (w <= 0 || h <= 0 || picture.pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return nullptr;
  return gfx::SheetMakeTexture(gfx::kFmtA8, w, h, picture.pixels.data());
}

void NetDotFaces::Clear(NetDotFace& face) {
  for (NetCharaPattern& p : face.record.patterns) {
    // The handle is released before the pattern is overwritten, which would lose it.
    gfx::SheetReleaseTexture(p.texture);
    p = NetCharaPattern{};
  }
  face.record.palette = nullptr;
  face.palette.reset();
  for (NetBmpPicture& image : face.images) image = NetBmpPicture{};
  face.loaded = face.ready = false;
  face.chara = -1;
}

void NetDotFaces::ClearAll() {
  for (NetDotFace& face : faces_) Clear(face);
}

// The two sides fail separately: a bad 1p file leaves pattern 0 empty and the 2p file is still
// tried. name_missing governs only the message for an unreadable file; a damaged one is reported
// either way.
void NetDotFaces::Load(int32_t chara, NetCharaFiles& files, bool name_missing) {
  if (chara < 0 || chara >= kNetDotFaceCount) return;
  NetDotFace& face = faces_[static_cast<size_t>(chara)];
  Clear(face);
  face.chara = chara;
  for (int32_t side = 0; side < 2; ++side) {
    const std::string path = NetDotFacePath(chara, side + 1);
    std::vector<uint8_t> bytes;
    if (!core::ReadGameFileWhole(path.c_str(), &bytes)) {
      if (name_missing) std::fprintf(stderr, "network menu: the dot face %s cannot be read; it is left out\n", path.c_str());
      continue;
    }
    NetBmpPicture& image = face.images[static_cast<size_t>(side)];
    const char* reason = nullptr;
    if (!ParseNetBmp(bytes.data(), bytes.size(), &image, &reason)) {
      std::fprintf(stderr, "network menu: the dot face %s is damaged (%s); it is left out\n", path.c_str(),
                   reason != nullptr ? reason : "unreadable");
      continue;
    }
    NetCharaPattern& pattern = face.record.patterns[static_cast<size_t>(side)];
    pattern.texture = CreateNetIndexTexture(image);
    pattern.width = image.info.width;
    pattern.height = image.info.height;
  }
  // Set even if both pictures failed, so Record returns an entry with empty patterns rather than
  // null.
  face.loaded = true;
  face.palette = std::make_unique<chardata::CCharaPalette>();
  // A face without palettes stays ready: its sprite simply draws nothing.
  if (files.LoadPalette(chara, face.palette.get())) face.record.palette = face.palette.get();
  face.ready = true;
}

void NetDotFaces::LoadAll(NetCharaFiles& files, const std::vector<int32_t>& expected) {
  ClearAll();
  for (int32_t i = 0; i < kNetDotFaceCount; ++i)
    Load(i, files, std::find(expected.begin(), expected.end(), i) != expected.end());
}

const NetCharaRecord* NetDotFaces::Record(int32_t chara) const {
  if (chara < 0 || chara >= kNetDotFaceCount) return nullptr;
  const NetDotFace& face = faces_[static_cast<size_t>(chara)];
  return face.loaded ? &face.record : nullptr;
}

}  // namespace netwidgets
