// The talk stage's fighters: one select sprite per battle slot 4 to 10;
// and the battle stage behind them.
#include "select/talk_stage_fighters.h"

#include <string>

#include "battle/objects/battle_camera.h"
#include "battle/objects/battle_stop.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_list.h"
#include "battle_view/stage_lights.h"
#include "battle_view/stage_view.h"
#include "chardata/mrv6_file.h"
#include "select/fighter_files.h"
#include "select/select_sprites.h"
#include "select/talk_stage_moves.h"

namespace selection {

namespace {

// The pattern a fighter stands in when it arrives.
constexpr int32_t kStandPattern = 0;

// Sprite, colour, moves and landing flag of one fighter share one index, the slot less
// kTalkFighterFirstSlot. A slot counts as occupied only while its sprite has data, which is
// checked before its moves or animation are used.
class TalkStageSprites : public talk::TalkStageFighterProvider {
 public:
  // The view is copied into the provider, which passes that copy to every stage draw.
  explicit TalkStageSprites(const battle::BattleView& battle) : battle_(battle) {}

  bool Load(int32_t slot, int32_t chara, int32_t colour, std::string* why) override {
    CharaSelSprite* s = At(slot);
    if (s == nullptr) {
      *why = "slot " + std::to_string(slot) + " is not a talk's";
      return false;
    }
    // The slot is emptied before anything can fail, so a load refused for an unknown character
    // also takes the previous fighter away.
    CharaSelSprite_Release(s);
    std::string name;
    if (!battle::BtlCharaTbl_CopyName(chara, &name) || name.empty()) {
      *why = "character " + std::to_string(chara) + " is not in the character table";
      return false;
    }
    if (!CharaSelect_LoadCharaData(s, chara, name, kSelDataFighter, why)) return false;
    if (!CharaSelect_LoadCharaPalette(s, name, kSelDataFighter, why)) {
      CharaSelSprite_Release(s);
      return false;
    }
    chardata::CCharaPalette& palette = s->data.palette;
    if (colour > 0 && colour < palette.count && palette.HasColour(colour)) palette.SetCurrent(colour, 0);
    // Draw builds its texture key from this value, so a colour the palette lacks is recorded as 0
    // and not under its own number.
    colours_[slot - talk::kTalkFighterFirstSlot] = palette.HasColour(colour) ? colour : 0;
    // Starting the stand pattern doubles as a test of the data: a fighter without it is released
    // again and the load fails.
    if (!Start(s, kStandPattern)) {
      *why = CharaSelect_DataPath(name, kSelDataFighter) + ": no standing pattern";
      CharaSelSprite_Release(s);
      return false;
    }
    // Its moves are read at the first one a talk asks for.
    const int32_t i = slot - talk::kTalkFighterFirstSlot;
    // Only the paths are stored here. The call also drops the VM of the fighter that stood here
    // before, and with it that fighter's offset, speed and running move.
    moves_[i].SetFighter(name, MakeCharaScriptPath(chara, "mv", kCharaKindMain, -1),
                         MakeCharaScriptPath(chara, "cmd", kCharaKindMain, -1));
    // A landing noted for the previous fighter must not reach the new one's first animation step.
    landing_[i] = false;
    return true;
  }

  void Release(int32_t slot) override {
    if (CharaSelSprite* s = At(slot)) {
      CharaSelSprite_Release(s);
      moves_[slot - talk::kTalkFighterFirstSlot].Release();
    }
  }

  // Only reserves the move: its Init phase runs in the slot's next Step. The first request for a
  // fighter also loads its scripts, so it can fail on a file as well as on an unknown name.
  bool StartMove(int32_t slot, const std::string& move, std::string* why) override {
    CharaSelSprite* s = At(slot);
    if (s == nullptr || !CharaSelSprite_HasData(*s)) {
      *why = "no fighter stands in slot " + std::to_string(slot);
      return false;
    }
    return moves_[slot - talk::kTalkFighterFirstSlot].Reserve(move, why);
  }

  // Finds the move's name through the fighter's command list and then reserves it as StartMove
  // does.
  bool StartMoveById(int32_t slot, int32_t number, std::string* why) override {
    CharaSelSprite* s = At(slot);
    if (s == nullptr || !CharaSelSprite_HasData(*s)) {
      *why = "no fighter stands in slot " + std::to_string(slot);
      return false;
    }
    return moves_[slot - talk::kTalkFighterFirstSlot].ReserveById(number, why);
  }

  // Changes the animation alone. A running move is not stopped, and its script may set another
  // pattern in the next Step.
  bool SetPattern(int32_t slot, int32_t pattern) override {
    CharaSelSprite* s = At(slot);
    return s != nullptr && CharaSelSprite_HasData(*s) && Start(s, pattern);
  }

  int32_t Pattern(int32_t slot) const override {
    const CharaSelSprite* s = At(slot);
    return s != nullptr && CharaSelSprite_HasData(*s) ? s->anim.pattern : -1;
  }

  // The move's script runs before the animation advances, so a pattern it sets or a landing it
  // reports takes effect in the same frame.
  void Step(int32_t slot) override {
    CharaSelSprite* s = At(slot);
    if (s == nullptr || !CharaSelSprite_HasData(*s)) return;
    const int32_t i = slot - talk::kTalkFighterFirstSlot;
    Body body(this, s, i);
    moves_[i].Step(&body);
    chardata::Mrv6AdvanceInfo info;
    // Land, called through the body during the move's step above, raises the flag; it is used for
    // this one advance and then cleared.
    info.mode = landing_[i] ? 1 : 0;
    landing_[i] = false;
    s->anim.Advance(&info);
  }

  void Draw(int32_t slot, int32_t x, int32_t y, int32_t facing, int32_t alpha, int32_t priority) const override {
    const CharaSelSprite* s = At(slot);
    if (s == nullptr || !CharaSelSprite_HasData(*s)) return;
    const TalkStageMoves& moves = moves_[slot - talk::kTalkFighterFirstSlot];
    CharaSelDrawParams p;
    // Moves are written for one facing, so the horizontal offset is mirrored for the other: with x
    // 640 and an offset of 30, a fighter with facing 0 is drawn at 670 and one with facing 1 at
    // 610. The vertical offset is the same for both.
    p.x = x + (facing != 0 ? -moves.OffsetX() : moves.OffsetX());
    p.y = y + moves.OffsetY();
    p.facing = facing != 0;
    p.alpha = alpha;
    p.depth = priority;
    // The palette texture is cached by fighter and colour: two slots with
    // the same fighter in one colour share it.
    const int32_t colour = colours_[slot - talk::kTalkFighterFirstSlot];
    // The colour sits above the low byte of the character number, and both are moved to the upper
    // half: colour 3 of character 0x12 gives 0x03120000.
    const uint32_t key = static_cast<uint32_t>((colour << 8) | (s->chara & 0xFF)) << 16;
    CharaSel_DrawCharaSprite(*s, p, s->anim.pattern, key, 1, 1);
  }

  // An index counts only while the battle still reports that stage as the current one; otherwise
  // the answer is -1.
  int32_t LoadedStage() const override {
    const int32_t index = battle::BtlBg_GetCurrentIndex();
    return index >= 0 && battle::BtlBg_IsCurrentStage(index) ? index : -1;
  }

  void ReleaseStage() override { battle_view::BtlBg_Unload(); }

  // An invalid number is refused before the unload and leaves the present stage standing. A stage
  // that names no model fails after it, when the old stage has already gone.
  bool LoadStage(int32_t stage, std::string* why) override {
    if (!battle::BtlBg_IsValid(stage)) {
      *why = "stage " + std::to_string(stage) + " is not one of the battle's stages";
      return false;
    }
    battle_view::BtlBg_Unload();
    if (battle_view::BtlBg_LoadFbx(stage) == 0) {
      *why = "stage " + std::to_string(stage) + " names no model";
      return false;
    }
    // A still camera at the stage's centre, framed as a battle's first
    // frame is, with the stage's own field of view and width.
    camera_ = battle::CBtlCamera{};
    // The matrices are built last, from what the reset, the stage's zoom and the snap have set.
    // Nothing moves the camera afterwards, so DrawStage uses it as it is until another stage is
    // loaded.
    battle::CBtlCamera_Element::Reset(&camera_);
    battle::BtlBg_ApplyStageZoom(&camera_);
    battle::CBtlCamera_Element::Snap(&camera_);
    battle::CBtlCamera_Element::BuildMatrices(&camera_);
    return true;
  }

  void DrawStage(int32_t priority) override {
    battle_view::BtlBg_ApplyOnce();
    if (battle_view::BtlBg_IsVisible()) battle_view::BtlBg_DrawComposite(priority, camera_, battle_);
  }

  // Image slot 0 takes the stage's own light and slot 1 the default stage's. Both are published
  // even when the stage has none of its own; the result tells only whether slot 0 was loaded.
  bool LoadLighting(int32_t stage) override {
    const std::string folder = battle_view::StageLight_Folder(stage);
    const bool own = !folder.empty() && battle_view::StageLight_LoadSlotImages(0, folder);
    battle_view::StageLight_LoadSlotImages(1, battle_view::StageLight_Folder(battle_view::kDefaultLightStage));
    battle_view::StageLight_Publish();
    return own;
  }

 private:
  // A stage fighter as its moves see it.
  class Body : public TalkMoveBody {
   public:
    // Built anew for each Step and living only as long as that call, so the moves must not keep a
    // pointer to it.
    Body(TalkStageSprites* owner, CharaSelSprite* sprite, int32_t index) : owner_(owner), s_(sprite), i_(index) {}
    int32_t FindPattern(const std::string& name) const override {
      return chardata::Mrv6_FindPattern(name.c_str(), s_->data.set.list, -1);
    }
    bool StartPattern(int32_t pattern) override { return Start(s_, pattern); }
    int32_t CurrentPattern() const override { return s_->anim.pattern; }
    void Land() override { owner_->landing_[i_] = true; }

   private:
    TalkStageSprites* owner_;
    CharaSelSprite* s_;
    int32_t i_;
  };

  // Gives null for a slot outside the talk's range, which callers treat like an empty one. With a
  // first slot of 4, slot 6 is index 2 and slot 3 falls out as -1.
  CharaSelSprite* At(int32_t slot) {
    const int32_t i = slot - talk::kTalkFighterFirstSlot;
    return i >= 0 && i < talk::kTalkFighterSlots ? &sprites_[i] : nullptr;
  }
  const CharaSelSprite* At(int32_t slot) const {
    const int32_t i = slot - talk::kTalkFighterFirstSlot;
    return i >= 0 && i < talk::kTalkFighterSlots ? &sprites_[i] : nullptr;
  }
  // The select's pattern start, for a body outside a select slot.
  static bool Start(CharaSelSprite* s, int32_t pattern) {
    // The pattern is looked up on a separate animation state, so asking for one that does not
    // exist returns false and leaves the running animation untouched.
    chardata::CMrv6AnimState probe;
    probe.Init();
    probe.patterns = s->data.set.list;
    if (probe.GetFrame(pattern, 0) == nullptr) return false;
    s->anim.Init();
    s->anim.patterns = s->data.set.list;
    s->anim.pattern = pattern;
    s->anim.frame = 0;
    // The first frame is entered and advanced once at the start, with a default advance that is
    // not marked as a landing.
    s->anim.EnterFrame();
    chardata::Mrv6AdvanceInfo info;
    s->anim.Advance(&info);
    return true;
  }

  CharaSelSprite sprites_[talk::kTalkFighterSlots];
  int32_t colours_[talk::kTalkFighterSlots] = {};
  TalkStageMoves moves_[talk::kTalkFighterSlots];
  // The next animation step is a landing's.
  bool landing_[talk::kTalkFighterSlots] = {};
  // The still camera the stage behind a talk is seen from.
  battle::CBtlCamera camera_;
  // The battle the talk plays over: its halt holds the stage's animation,
  // its cut-in blackout darkens the stage's objects.
  battle::BattleView battle_;
};


}  // namespace

std::unique_ptr<talk::TalkStageFighterProvider> MakeTalkStageFighterSprites(const battle::BattleView& battle) {
  return std::make_unique<TalkStageSprites>(battle);
}


}  // namespace selection
