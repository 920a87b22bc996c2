/*
 * Adapts the player card to the card interface of the network widgets; each object owns one card
 * and passes the calls on to it. Setting a single part goes through the card's call for all four,
 * and drawing first stores position, layer and alpha in the card.
 */
#include "cards/net_board_card.h"

#include <memory>

#include "cards/player_card.h"

namespace cards {

namespace {

class NetPlayerBoard final : public netwidgets::NetBoardCard {
 public:
  void Clear() override { card_.Clear(); }
  bool PrepareTextures(bool cache_only) override { return card_.PrepareTextures(cache_only); }
  void ReleaseTextures(bool clear_ids) override { card_.ReleaseTextures(clear_ids); }
  void SetKind(int32_t kind) override { card_.SetKind(kind); }
  int32_t Kind() const override { return card_.Kind(); }
  void SetPart(int32_t slot, int32_t id) override {
    if (slot < 0 || slot >= kCardParts) return;
    int32_t parts[kCardParts];
    for (int32_t i = 0; i < kCardParts; ++i) parts[i] = card_.Part(i);
    parts[slot] = id;
    // SetParts keeps the picture of a part whose id is unchanged, so handing back the other three
    // current ids disturbs only this slot.
    card_.SetParts(parts[0], parts[1], parts[2], parts[3]);
  }
  int32_t Part(int32_t slot) const override { return card_.Part(slot); }
  // The network cards' kinds show the name of the name view.
  void SetName(const std::string& name) override { card_.SetNameView(name); }
  void SetInfo(int32_t line, int32_t kind, int32_t a, int32_t b, int32_t c) override {
    card_.SetInfo(line, kind, a, b, c);
  }
  void SetLines(const std::string& second, const std::string& third) override { card_.SetLines(second, third); }
  void Draw(int32_t x, int32_t y, int32_t layer, int32_t alpha) override {
    card_.SetPosition(x, y);
    card_.SetPriority(layer);
    card_.SetAlpha(alpha);
    card_.Draw();
  }
  // Part 2 is the character picture; its handle is null until PrepareTextures has found or loaded
  // one.
  int32_t PictureWidth() const override { return gfx::GetDxTexWidth(card_.Texture(2)); }

 private:
  CPlayerBoard card_;
};

}  // namespace

netwidgets::NetBoardCardMaker NetBoardCardMaker() {
  return [] { return std::make_unique<NetPlayerBoard>(); };
}

}  // namespace cards
