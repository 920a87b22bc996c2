// The network menus' dot faces (namespace netwidgets): a small index
// picture of each character, in a 1p and a 2p variant
// ("grpdat/Network/dot_face/face_chr%03d_%dp.bmp"), uploaded as 8-bit index
// textures and drawn with the character's own palettes. The set is the
// character table the network character sprites bind to: pattern 0 is the
// 1p face, pattern 1 the 2p face.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chardata/chara_palette.h"
#include "netwidgets/net_bmp.h"
#include "netwidgets/net_chara_files.h"
#include "netwidgets/net_chara_sprite.h"

namespace netwidgets {

inline constexpr int32_t kNetDotFaceCount = 39;

std::string NetDotFacePath(int32_t chara, int32_t side);

// An 8-bit index texture of a parsed picture, one texel row per picture
// row (the picture's rows carry no padding, so none reaches the texture);
// null without a device or picture.
gfx::DxTexHandle CreateNetIndexTexture(const NetBmpPicture& picture);

struct NetDotFace {
  bool loaded = false;
  bool ready = false;
  int32_t chara = -1;
  std::array<NetBmpPicture, 2> images{};
  std::unique_ptr<chardata::CCharaPalette> palette;
  NetCharaRecord record;
};

class NetDotFaces final : public NetCharaTable {
 public:
  NetDotFaces() = default;
  ~NetDotFaces() override { ClearAll(); }
  NetDotFaces(const NetDotFaces&) = delete;
  NetDotFaces& operator=(const NetDotFaces&) = delete;

  // Faces 0..38. A face file of a character in `expected` (the table's
  // display order) that is missing or damaged is named; the others are
  // quietly empty. An entry becomes ready with or without its pictures and
  // palettes.
  void LoadAll(NetCharaFiles& files, const std::vector<int32_t>& expected);
  void Load(int32_t chara, NetCharaFiles& files, bool name_missing);
  void ClearAll();
  const NetDotFace& Face(int32_t i) const { return faces_[static_cast<size_t>(i < 0 || i >= kNetDotFaceCount ? 0 : i)]; }
  const NetCharaRecord* Record(int32_t chara) const override;

 private:
  void Clear(NetDotFace& face);
  std::array<NetDotFace, kNetDotFaceCount> faces_{};
};

}  // namespace netwidgets
