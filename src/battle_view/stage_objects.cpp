/*
 * Runs a stage's object script, turns its table into part animations, then steps and draws them
 * with the battle camera. One static record holds the picture, the animations, their flags and the
 * colour words; both loaders empty it before filling it again. BtlBgObject_Update stores the
 * camera's mapping and BtlBgObject_Draw places each object through it, so a draw between a load
 * and the first update uses the position set at loading. The colour setters only store words,
 * which take effect at the next draw.
 */
#include "battle_view/stage_objects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/cutin_blackout.h"
#include "battle/data/stage_list.h"
#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "gfx/draw_list.h"
#include "gfx/prim_list.h"
#include "scene/part_anime_manager.h"
#include "battle/battle_state.h"

using namespace gfx;
using namespace squirrel;
using namespace core;
using namespace scene;
using namespace battle;

namespace battle_view {

namespace {

constexpr int32_t kMaxObjects = 100;
constexpr float kFrameLength = 0.016666668f;  // one frame in seconds
constexpr float kDepthUnit = 0.0013888889f;   // object depth is given in 1/720
constexpr int32_t kDefaultWait = 3;
constexpr float kObjectOrigin = 640.0f;  // where the picture sits before the first update

// flags runs parallel to the manager's animations: entry i belongs to animation i. Anything that
// adds an animation must add a flags entry too, because the draw indexes flags without a check.
struct StageObjects {
  CPaniData picture;
  CPaniData_AnimeManager manager;
  std::vector<int32_t> flags;  // per object
  bool loaded = false;
  int32_t colour = -1;
  int32_t specular = 0;
  bool mono = false;
  // The camera's mapping of object space (pixels from the stage centre, y
  // down from the ground, depth in 1/720) onto the screen, before the
  // divide by w: F x D x V x P x S of the frame.
  BtlMatrix to_screen;
  bool placed = false;
};

StageObjects& Objects() {
  static StageObjects s;
  return s;
}

// Applies one script item to the animation. An item without a tag, or with an unknown one, is
// skipped, so the rest of the object still loads.
void ReadItem(CPaniData_Anime* a, int32_t* flags, const Sqrat::Object& item) {
  const char* tag_text = FindSlotString(item, "tag");
  if (tag_text == nullptr) return;
  const std::string tag = tag_text;
  if (tag == "frm") {
    const char* name = FindSlotString(item, "name");
    if (name == nullptr) return;
    const std::string cell = name;  // the VM's text lives only until the next read
    // Waits are given in frames and stored in seconds: the default of 3 becomes 0.05.
    a->AddFrame(cell.c_str(), static_cast<float>(GetSlotInt(item, "wait", kDefaultWait)) * kFrameLength);
  } else if (tag == "prio") {
    a->SetPrio(GetSlotInt(item, "val", 0));
  } else if (tag == "prio_ex") {
    a->priority_override = GetSlotInt(item, "val", 0);
  } else if (tag == "jmp") {
    a->AddModeJump(GetSlotInt(item, "val", 0), 0, 0);
  } else if (tag == "startpos") {
    a->matrix = PaniMatrix::Translation(static_cast<float>(GetSlotInt(item, "x", 0)),
                                        static_cast<float>(GetSlotInt(item, "y", 0)),
                                        static_cast<float>(GetSlotInt(item, "z", 0)));
  } else if (tag == "startdelay") {
    a->SetStartWait(static_cast<float>(GetSlotInt(item, "val", 0)) * kFrameLength);
  } else if (tag == "flag") {
    *flags = 0;
    // Words within one item combine, but each "flag" item starts again from 0, so the last one in
    // an object decides. Unknown words are ignored.
    SQ_ObjectArray list(GetSlotObject(item, "flag"));
    if (list.GetType() != OT_ARRAY) return;
    const int32_t n = list.GetLength();
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object e;
      if (!list.GetAt(&e, i) || e.GetType() != OT_STRING) continue;
      const std::string word = GetObjectString(e);
      if (word == "alpha") *flags |= kBgObjectAlpha;
      if (word == "zenable") *flags |= kBgObjectZEnable;
    }
  }
}

// False only when the script did not run. A missing table, path or picture still returns true, so
// the loaded mark does not mean that there are objects.
bool ReadObjects(CSquirrel* vm, bool ran, const char* name) {
  StageObjects& s = Objects();
  if (!ran) {
    std::fprintf(stderr, "stage objects: \"%s\" did not run; the stage has no objects\n", name);
    return false;
  }
  const Sqrat::Object root = Sqrat::RootTable(vm->GetVM());
  const Sqrat::Object table = GetSlotObject(root, "BgObject");
  if (table.IsNull()) return true;
  const char* path = FindSlotString(table, "panidata");
  if (path == nullptr) return true;
  const std::string picture = path;
  if (!s.picture.Load(picture.c_str())) {
    std::fprintf(stderr, "stage objects: picture \"%s\" did not load; the stage has no objects\n", picture.c_str());
    return true;
  }
  s.picture.base_matrix = PaniMatrix::Translation(kObjectOrigin, kObjectOrigin, 0.0f);
  // Gaps in the numbering are allowed, so an animation's index is not its script number: with only
  // data000 and data005 present, they become 0 and 1.
  for (int32_t i = 0; i < kMaxObjects; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "data%03d", i);
    SQ_ObjectArray items(GetSlotObject(table, key));
    if (items.IsNull()) continue;
    CPaniData_Anime* a = s.manager.Add(&s.picture, key);
    int32_t flags = 0;
    // A slot that is not an array still adds an animation, without frames, and a flags entry,
    // which keeps the two lists in step.
    const int32_t n = items.GetType() == OT_ARRAY ? items.GetLength() : 0;
    for (int32_t k = 0; k < n; ++k) {
      Sqrat::Object item;
      if (items.GetAt(&item, k) && item.GetType() == OT_TABLE) ReadItem(a, &flags, item);
    }
    s.flags.push_back(flags);
  }
  return true;
}

// Leaves the monochrome switch alone; BtlBgObject_Release clears that itself.
void ResetWords() {
  StageObjects& s = Objects();
  s.colour = -1;
  s.specular = 0;
  s.manager.frame_counter = 0;
  s.manager.fade_threshold = 0;
  s.manager.fade_level = 0;
  s.manager.override_byte = 0;
  s.placed = false;
}

// The screen matrix for objects in the plane at depth z: the camera's
// mapping divided by that plane's w. The camera only translates and
// projects, so w depends on depth alone and each plane maps affinely.
PaniMatrix PlaneMatrix(const BtlMatrix& m, float z) {
  // Points are row vectors, so w comes from column 3. With m[2][3] 0.01 and m[3][3] 1, depth 100
  // gives w 2 and everything is halved. A w of 0 leaves the scale at 1 to avoid the division.
  const float w = z * m.m[2][3] + m.m[3][3];
  const float k = w != 0.0f ? 1.0f / w : 1.0f;
  PaniMatrix out = PaniMatrix::Identity();
  // Only the x and y columns are filled. Row 2 is among them, so the object's depth still shifts
  // it on screen, while the identity's last column means no second divide by w.
  for (int r = 0; r < 4; ++r) {
    out.m[r * 4 + 0] = m.m[r][0] * k;
    out.m[r * 4 + 1] = m.m[r][1] * k;
  }
  return out;
}

}  // namespace

bool BtlBgObject_LoadText(const char* text, const char* name) {
  BtlBgObject_Release();
  if (text == nullptr) return false;
  // The script machine ends with this function, so ReadObjects has to copy whatever it needs out
  // of it.
  CSquirrel vm(1024);
  const bool ran = vm.LoadScriptBuffer(text, static_cast<int32_t>(std::strlen(text)), "object");
  Objects().loaded = ReadObjects(&vm, ran, name);
  return Objects().loaded;
}

bool BtlBgObject_Load() {
  BtlBgObject_Release();
  if (!BtlBg_HasCurrent()) return false;
  const std::string path =
      std::string(BtlBg_GetFolder()) + "/" + BtlBg_GetCurrentData().data_file + "/object.txt";
  // A stage without the file is normal and gives no message, unlike a script that fails to run.
  if (!FileExists(path.c_str())) return false;
  CSquirrel vm(1024);
  const bool ran = vm.LoadScriptFile(path.c_str(), "object");
  Objects().loaded = ReadObjects(&vm, ran, path.c_str());
  return Objects().loaded;
}

void BtlBgObject_Release() {
  StageObjects& s = Objects();
  // The animations go before the picture, since each was created with a pointer to it.
  s.manager.Finalize();
  s.picture.FreePat();
  s.flags.clear();
  s.loaded = false;
  s.mono = false;
  ResetWords();
}

void BtlBgObject_SetColor(int32_t argb) { Objects().colour = argb; }
void BtlBgObject_SetSpecular(int32_t argb) { Objects().specular = argb; }
void BtlBgObject_SetMono(bool on) { Objects().mono = on; }

int32_t BtlBgObject_HaltState(const BattleView& view) {
  if (view.HoldKind() != 0 || view.Record().BtlProc.fast_forward != 0) return -1;
  return 0;
}

void BtlBgObject_Update(const BattleView& view, int32_t halt) {
  const CBtlCamera& camera = view.Record().BtlCamera;
  StageObjects& s = Objects();
  // Falls back to half of a 1280 by 720 screen while the camera's values are 0. Without a zoom, x
  // 640 becomes 1, y 360 becomes -1 (the sign turns y upwards) and depth 720 becomes 1.
  const float hw = camera.inv_half_w != 0.0f ? camera.inv_half_w : 1.0f / 640.0f;
  const float hh = camera.inv_half_h != 0.0f ? camera.inv_half_h : 1.0f / 360.0f;
  const BtlMatrix fd = BtlMatrix_Scaling(hw, -hh, kDepthUnit);
  s.to_screen = BtlMatrix_Multiply(BtlMatrix_Multiply(BtlMatrix_Multiply(fd, camera.V), camera.P), camera.S);
  s.placed = true;
  // Only the stepping stops in a halt; the mapping above is still refreshed, so the objects follow
  // the camera.
  if (halt == 0 && !Btl_IsObjectStopped(&view.Record().StopTimeList, kStopIdEveryone, false)) s.manager.Update();
}

const char* BtlBgObject_Technique() {
  const StageObjects& s = Objects();
  // Monochrome wins should a specular colour be set too: a grey talk scene
  // must not show coloured highlights.
  if (s.mono) return "TecBgObjectMono";
  if (s.specular != 0) return "TecBgPaniSpecular";
  return nullptr;
}

int32_t BtlBgObject_Draw(float depth, int32_t base_priority, const BattleView& battle) {
  StageObjects& s = Objects();
  CPaniData_AnimeManager& m = s.manager;
  m.ClearDrawLinks();
  // 0 means no darkening in the loop below, so last frame's threshold must not remain.
  m.fade_threshold = 0;
  if (base_priority == -1) {
    const CBtlCutInBlackOut& cutin = battle.Record().BtlCutIn;
    // A stage level of 0.5 gives d 127 and fade level 128, which turns a colour byte of 200 into
    // 100.
    const auto d = static_cast<int32_t>(BtlBlackOut_GetStageLevel(cutin) * 255.0f);
    if (d > 0) {
      m.fade_threshold = cutin.base_priority;
      m.fade_level = 255 - d;
    }
    m.override_byte = BtlCutIn_HasStagePriority(cutin) ? 1 : 0;
  } else {
    m.override_byte = 0;
  }
  // Sets the colours afresh for each draw. The darkening below changes them in place and would
  // otherwise add up from frame to frame.
  m.SetAllColours(static_cast<uint32_t>(s.colour));
  const char* technique = BtlBgObject_Technique();
  const uint16_t old_effect = gfx::GetDrawEffectIndex();
  // The specular colour reaches the pass as each object's second colour.
  const uint32_t second = s.mono ? 0u : static_cast<uint32_t>(s.specular) & 0x00FFFFFFu;
  // The pass is a tag of the frame's own (a command's effect index names
  // the frame's tags, not the shader table's slots).
  if (technique != nullptr) gfx::CDxEffTag::CreateByName(technique);
  std::vector<std::pair<size_t, int32_t>> order;
  for (size_t i = 0; i < m.Count(); ++i) order.emplace_back(i, m.At(i) != nullptr ? m.At(i)->priority : 0);
  // Sorts index pairs, not the animations, so that index i still finds its flags. In this case the
  // highest priority is queued first, and equal ones keep their script order.
  if (base_priority != -1 && depth < 0.0f)
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [i, prio] : order) {
    CPaniData_Anime* a = m.At(i);
    if (a == nullptr || a->data == nullptr) continue;
    if ((s.flags[i] & kBgObjectZEnable) != 0) continue;
    // Strictly above: an object at the blackout's own priority keeps its colour. Alpha is left as
    // it is.
    if (m.fade_threshold != 0 && m.fade_threshold < a->priority) {
      const uint32_t c = a->colour;
      const auto dim = [&](int shift) { return (((c >> shift) & 0xFFu) * static_cast<uint32_t>(m.fade_level) / 255u) << shift; };
      a->colour = (c & 0xFF000000u) | dim(16) | dim(8) | dim(0);
    }
    a->colour2 = second;
    a->override_flag = m.override_byte;
    a->render_priority = base_priority;
    a->render_scale = depth;
    // The objects share one picture and so one base matrix, which therefore has to be set right
    // before each Render. Element 14 is the depth in the object's translation.
    if (s.placed) s.picture.base_matrix = PlaneMatrix(s.to_screen, a->matrix.m[14]);
    // Puts back the priority after Render, so the sort and the blackout test of the next draw
    // start from the script's value.
    const int32_t keep = a->priority;
    a->Render();
    a->priority = keep;
  }
  if (technique != nullptr) gfx::SetDrawEffectIndex(old_effect);
  m.ClearDrawLinks();
  return 1;
}

CPaniData_AnimeManager& BtlBgObject_Manager() { return Objects().manager; }
CPaniData& BtlBgObject_Picture() { return Objects().picture; }

int32_t BtlBgObject_Flags(int32_t i) {
  const StageObjects& s = Objects();
  return i >= 0 && static_cast<size_t>(i) < s.flags.size() ? s.flags[static_cast<size_t>(i)] : 0;
}

}  // namespace battle_view
