// The effect table's talk balloon and the last two drawing settings: a move
// puts a line of text over its fighter for a while (its own text or an
// entry "@C<number>" of the character's text table) with an optional voice,
// pins the balloon to the fighter or leaves it on the screen, and sets the
// character's draw type and extended-effect drawing.
#include <cstdlib>
#include <cstring>

#include "battle/objects/chara_data.h"
#include "battle/data/chara_string.h"
#include "battle/sound_request_key.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

constexpr int32_t kTalkKindPlain = 0;
constexpr int32_t kTalkKindBattle = 3;

// The character a message belongs to: the current object's parent, or the
// object itself.
CHARA_DATA* TalkOwner() {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return nullptr;
  return c->parent != nullptr ? c->parent : c;
}

// Its fighter: its own player link, else its parent's.
PLAYER_DATA* TalkPlayer(CHARA_DATA* owner) {
  if (owner == nullptr) return nullptr;
  if (owner->player != nullptr) return owner->player;
  return owner->parent != nullptr ? owner->parent->player : nullptr;
}

int32_t SetCharaDrawType(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  if (args.GetType() == OT_TABLE) c->draw_type = static_cast<uint8_t>(GetSlotInt(args, "type", 0));
  return 1;
}

void SetDefaultExtendedEffectDrawing(int32_t on) {
  if (CHARA_DATA* c = CurrentChara()) c->ext_effect_draw = on != 0 ? 1 : 0;
}

// One message: a negative time clears the balloon. "@C" and a number names
// an entry of the fighter's text table (none there, or a negative number:
// an empty line). A voice of 0 or more plays from the fighter's own list,
// as the scripts' own sound requests do.
int32_t ShowMessage(int32_t x, int32_t y, const char* text, int32_t time, int32_t voice, int32_t kind) {
  CHARA_DATA* owner = TalkOwner();
  PLAYER_DATA* p = TalkPlayer(owner);
  if (p == nullptr) return owner != nullptr ? 1 : 0;
  CBtlTalk& talk = p->talk;
  talk.UpdatePosition(Btl_Camera(), nullptr);
  if (time < 0) {
    talk.Clear();
  } else {
    const char* line = text != nullptr ? text : "";
    if (line[0] == '@' && line[1] == 'C') {
      const CBtlPcString* list = BtlPcString_OfSlot(p->player_no);
      if (list == nullptr) return 0;
      const int32_t number = std::atoi(line + 2);
      line = number < 0 ? "" : list->Get(number);
    }
    talk.ComputeScreenPos(Btl_Camera(), x, y);
    talk.SetText(line, time);
    talk.flags = kind;
  }
  if (voice >= 0) Btl_RequestSound(owner, p->player_no, voice, kSoundRequestScript);
  return 1;
}

int32_t Chara_SetMessage(int32_t x, int32_t y, const char* text, int32_t time, int32_t voice) {
  return ShowMessage(x, y, text, time, voice, kTalkKindPlain);
}

int32_t Chara_SetMessageBattle(int32_t x, int32_t y, const char* text, int32_t time, int32_t voice) {
  return ShowMessage(x, y, text, time, voice, kTalkKindBattle);
}

void Chara_SetMessageFontSize(int32_t n) {
  if (PLAYER_DATA* p = TalkPlayer(TalkOwner())) p->talk.font_size = n;
}

void Chara_SetMessageDelay(int32_t n) {
  if (PLAYER_DATA* p = TalkPlayer(TalkOwner())) p->talk.delay = n;
}

// Pinned to the owning character (attach) or left on the screen, where it
// stands either way. Nothing to pin without a character: 0.
int32_t Chara_JoinMessage(int32_t attach) {
  CHARA_DATA* owner = TalkOwner();
  if (owner == nullptr) return 0;
  if (PLAYER_DATA* p = TalkPlayer(owner)) p->talk.UpdatePosition(Btl_Camera(), attach != 0 ? owner : nullptr);
  return 1;
}

void Chara_ClearMessageAll() {
  for (PLAYER_DATA& p : BtlState().PlayerData)
    if (p.exist != 0) p.talk.Clear();
}

const ScriptFunction kMessageFunctions[] = {
    Fn("SetCharaDrawType", &SetCharaDrawType),
    Fn("SetDefaultExtendedEffectDrawing", &SetDefaultExtendedEffectDrawing),
    Fn("Chara_SetMessage", &Chara_SetMessage),
    Fn("Chara_SetMessagePC", &Chara_SetMessage),
    Fn("Chara_SetMessageBattle", &Chara_SetMessageBattle),
    Fn("Chara_SetMessageFontSize", &Chara_SetMessageFontSize),
    Fn("Chara_SetMessageDelay", &Chara_SetMessageDelay),
    Fn("Chara_JoinMessage", &Chara_JoinMessage),
    Fn("Chara_ClearMessageAll", &Chara_ClearMessageAll),
};

}  // namespace

extern const BindingFamily kMessageFamily{.table = "BMvEff", .functions = kMessageFunctions};

}  // namespace battle_script
