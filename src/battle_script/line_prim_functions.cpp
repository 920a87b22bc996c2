// The effect table's line trail calls: LinePrim_Set gives the current
// character a new trail (replacing its old one), LinePrim_SetTypeParam sets
// its mode and the mode's five parameters (battle/base/line_prim.h).
#include <algorithm>

#include "battle/objects/chara_data.h"
#include "battle/base/line_prim.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "core/script_handle.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// A non-table leaves the trail as it is (and answers 1, as the other
// drawing-effect calls do).
int32_t LinePrim_Set(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  if (args.GetType() != OT_TABLE) return 1;
  delete c->line_prim;
  c->line_prim = nullptr;
  auto* trail = new CBtlLinePrim;
  trail->Init();
  trail->ResetWithLength(GetSlotInt(args, "delay", CBtlLinePrim::kDefaultLength));
  trail->wrap = GetSlotInt(args, "wrap", 0);
  trail->uv = GetSlotInt(args, "uv", 0);
  trail->mode = GetSlotInt(args, "type", 0);
  trail->explicit_cell = GetSlotInt(args, "drawtype", 0) != 0 ? 1 : 0;
  trail->width = GetSlotFloat(args, "width", CBtlLinePrim::kDefaultWidth);
  trail->pattern = GetSlotInt(args, "pattern", -1);
  trail->cell = GetSlotInt(args, "parts", -1);
  // The trail's cells come from the character's own data.
  trail->Bind(c->pattern_data != nullptr ? c->pattern_data : c->anim.patterns);
  // The trail's own directions start from where and whose it is: the same
  // battle draws the same trail.
  const int32_t x = c->pos_x + c->ofs_x, y = c->pos_y + c->ofs_y;
  trail->Seed(static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u ^ c->player_no);
  trail->UpdateSource();
  trail->Update(x, y, 0);
  c->line_prim = trail;
  return 1;
}

int32_t LinePrim_SetTypeParam(Sqrat::Object args) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr || c->line_prim == nullptr) return 0;
  if (args.GetType() != OT_TABLE) return 1;
  const int32_t type = GetSlotInt(args, "type", -1);
  if (type >= 0) c->line_prim->mode = type;
  int32_t values[5] = {};
  SQ_ObjectArray param(GetSlotObject(args, "param"));
  const int32_t n = param.GetType() == OT_ARRAY ? std::min(param.GetLength(), 5) : 0;
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object v;
    if (param.GetAt(&v, i)) values[i] = GetObjectInt(v);
  }
  for (int32_t i = 0; i < 5; ++i) c->line_prim->params[i] = values[i];
  return 1;
}

const ScriptFunction kLinePrimFunctions[] = {
    Fn("LinePrim_Set", &LinePrim_Set),
    Fn("LinePrim_SetTypeParam", &LinePrim_SetTypeParam),
};

}  // namespace

extern const BindingFamily kLinePrimFamily{.table = "BMvEff", .functions = kLinePrimFunctions};

}  // namespace battle_script
