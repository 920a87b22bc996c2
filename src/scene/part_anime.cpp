#include "scene/part_anime.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unordered_map>

#include "audio/se_manager.h"
#include "gfx/pat_file.h"
#include "scene/pani_drawer.h"

namespace scene {

using namespace audio;
using namespace gfx;

namespace {

constexpr float kFrameSeconds = 0.016666668f;
constexpr int32_t kMaxStepsPerUpdate = 100000;


// A sound item's request kind (the first word of its rollback key). In a
// battle the stage's and the head-up display's animations are part of the
// state image and are stepped again by a rollback, so the request is keyed:
// the sound layer then keeps the voice the first pass started instead of
// starting it twice. Outside a rollback session the key changes nothing.
constexpr int32_t kPaniSoundRequest = 5;

void PlayItemSound(int32_t soundId) { PlayKeyedSe("normal_se", soundId, {kPaniSoundRequest, 0, 0, 0, 0}); }

// Live data sets by the word their state images carry: a loaded image names
// its data set by this word, never by an address. Data sets are made on the
// scenes' loader threads as well as on the game thread: the table and its
// counter are only touched under the lock.
struct PaniRegistry {
  std::mutex mutex;
  std::unordered_map<uint32_t, CPaniData*> live;
  uint32_t next_token = 1;
};
PaniRegistry& Registry() {
  static PaniRegistry registry;
  return registry;
}

const std::string& EmptyString() {
  static const std::string empty;
  return empty;
}

bool IsTagKind(int32_t kind) { return kind >= kPaniItemJump && kind <= kPaniItemEnd; }

}  // namespace


float PaniEase(int32_t kind, float t) {
  switch (kind) {
    case kPaniIpNormal: return t;
    case kPaniIpAccel: return t * t;
    case kPaniIpDecel: return 1.0f - (1.0f - t) * (1.0f - t);
    case kPaniIpAccelEx: return t * t * t * t;
    case kPaniIpDecelEx: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u * u;
    }
    case kPaniIpAtoD: {
      if (t <= 0.5f) return (2.0f * t) * (2.0f * t) * 0.5f;
      const float f = (t - 0.5f) * 2.0f;
      return (1.0f - (1.0f - f) * (1.0f - f)) * 0.5f + 0.5f;
    }
    case kPaniIpDtoA: {
      if (t > 0.5f) {
        const float f = (t - 0.5f) * 2.0f;
        return f * f * 0.5f + 0.5f;
      }
      const float h = 1.0f - 2.0f * t;
      return (1.0f - h * h) * 0.5f;
    }
    default: return kind < 0 ? t : 1.0f;
  }
}

const std::string& CPaniData_AniFrameTag::GetJumpLabel() const { return EmptyString(); }
const std::string& CPaniData_AniFrameTag::GetTagName() const { return EmptyString(); }

CPaniData_AniFrameTag* PaniNewDefaultItem(int32_t kind) {
  switch (kind) {
    case kPaniItemFrame: return new CPaniData_AniFrame("", 0.0f, 0);
    case kPaniItemJump: return new CPaniData_AniFrame_JumpTag(-1, "", 0, 0);
    case kPaniItemLabel: return new CPaniData_AniFrame_StringTag("");
    case kPaniItemTranslation: return new CPaniData_AniFrame_TranslationTag(0.0f, 0.0f, 0.0f);
    case kPaniItemMode: return new CPaniData_AniFrame_ModeTag(0);
    case kPaniItemSe: return new CPaniData_AniFrame_SeTag(0);
    case kPaniItemEnd: return new CPaniData_AniFrame_EndTag(false);
    default: return nullptr;
  }
}

// ---------------------------------------------------------------- CPaniData

CPaniData::CPaniData() {
  Clear();
  PaniRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  token_ = r.next_token++;
  if (r.next_token == 0) r.next_token = 1;
  r.live[token_] = this;
}

CPaniData::CPaniData(const char* path) : CPaniData() { Load(path); }

CPaniData::~CPaniData() {
  FreePat();
  PaniRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.live.erase(token_);
}

CPaniData* CPaniData::FromStateToken(uint32_t token) {
  PaniRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.live.find(token);
  return it == r.live.end() ? nullptr : it->second;
}

void CPaniData::Clear() {
  cut_data = nullptr;
  base_matrix = PaniMatrix::Identity();
  anim_matrix = PaniMatrix::Identity();
  draw_priority = 0;
  colour = 0xFFFFFFFFu;
  colour2 = 0;
  draw_list = nullptr;
  draw_flags = 0;
  spare = 0;
}

bool CPaniData::Load(const char* path) {
  FreePat();
  if (path != nullptr) cut_data = LoadPatFile(path);
  base_matrix = PaniMatrix::Identity();
  anim_matrix = PaniMatrix::Identity();
  return cut_data != nullptr;
}

void CPaniData::Adopt(CPatData* data) {
  FreePat();
  cut_data = data;
  base_matrix = PaniMatrix::Identity();
  anim_matrix = PaniMatrix::Identity();
}

void CPaniData::FreePat() {
  if (cut_data != nullptr) FreePatData(cut_data);
  cut_data = nullptr;
}

void CPaniData::SetPosition(int32_t x, int32_t y) {
  base_matrix = PaniMatrix::Translation(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

void CPaniData::Translate(float x, float y) {
  anim_matrix = PaniMatrix::Multiply(PaniMatrix::Translation(x, y, 0.0f), anim_matrix);
}

void CPaniData::Scale(float sx, float sy) {
  anim_matrix = PaniMatrix::Multiply(PaniMatrix::Scaling(sx, sy, 1.0f), anim_matrix);
}

void CPaniData::SetTranslation(float x, float y) { anim_matrix = PaniMatrix::Translation(x, y, 0.0f); }

bool CPaniData::ResolveCell(CPaniData_AniFrameTag* item) const {
  if (item == nullptr) return false;
  const int32_t cached = item->GetCellIndex();
  if (cached >= 0) return true;
  if (cached != kPaniCellNotLookedUp) return false;
  const char* name = item->GetCellName();
  if (cut_data != nullptr && name != nullptr) {
    // Cell names compare as the file layer compares paths: without regard
    // to case.
    for (size_t i = 0; i < cut_data->patterns.size(); ++i) {
      const PatPattern* p = cut_data->patterns[i];
      if (p != nullptr && p->name[0] != '\0' && strncasecmp(p->name, name, sizeof(p->name)) == 0 &&
          std::strlen(name) < sizeof(p->name)) {
        item->SetCellIndex(static_cast<int32_t>(i));
        return true;
      }
    }
  }
  item->SetCellIndex(-1);
  return false;
}

void CPaniData::DrawBlended(float w, int32_t cell, int32_t nextCell) const {
  PaniDrawRequest r;
  r.list = draw_list;
  r.priority = draw_priority;
  r.colour = colour;
  r.colour2 = colour2;
  r.data = cut_data;
  r.cell = cell;
  r.next_cell = w == 0.0f ? -1 : nextCell;
  r.blend = 1.0f - w;
  r.matrix = PaniMatrix::Multiply(anim_matrix, base_matrix);
  r.flags = draw_flags;
  PaniPart_DrawPattern(r);
}

void CPaniData::DrawCell(int32_t cell) const {
  if (cell != -1) DrawBlended(1.0f, cell, -1);
}

void CPaniData::DrawItems(float w, CPaniData_AniFrameTag* item, CPaniData_AniFrameTag* nextItem) const {
  if (!ResolveCell(item)) return;
  if (ResolveCell(nextItem)) {
    DrawBlended(w, item->GetCellIndex(), nextItem->GetCellIndex());
  } else if (item->GetCellIndex() != -1) {
    DrawBlended(1.0f, item->GetCellIndex(), -1);
  }
}

// ---------------------------------------------------------- CPaniData_Anime

CPaniData_Anime::CPaniData_Anime() { Init(); }

CPaniData_Anime::~CPaniData_Anime() { DeleteItems(); }

void CPaniData_Anime::DeleteItems() {
  for (CPaniData_AniFrameTag* item : items) delete item;
  items.clear();
}

CPaniData_AniFrameTag* CPaniData_Anime::ItemAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
  return items[static_cast<size_t>(index)];
}

void CPaniData_Anime::AddFrameEx(const char* cell, float seconds, int32_t kind) {
  Append(new CPaniData_AniFrame(cell ? cell : "", seconds, kind));
}

void CPaniData_Anime::AddFrameSequence(const char* prefix, int32_t first, int32_t count, int32_t step, int32_t, float seconds) {
  for (int32_t i = 0; i < count; ++i) {
    char name[512];
    std::snprintf(name, sizeof(name), "%s%0*d", prefix ? prefix : "", 3, first + i * step);
    AddFrame(name, seconds);
  }
}

void CPaniData_Anime::AddModeJump(int32_t target, int32_t flag, int32_t value) {
  if (target < 0) target = items.empty() ? 0 : static_cast<int32_t>(items.size()) - 1;
  Append(new CPaniData_AniFrame_JumpTag(target, "", flag, value));
}

void CPaniData_Anime::AddModeTagJump(const char* label, int32_t flag, int32_t value) {
  Append(new CPaniData_AniFrame_JumpTag(-1, label ? label : "", flag, value));
}

void CPaniData_Anime::AddTag(const char* name) { Append(new CPaniData_AniFrame_StringTag(name ? name : "")); }
void CPaniData_Anime::AddModeTag(int32_t m) { Append(new CPaniData_AniFrame_ModeTag(m)); }
void CPaniData_Anime::AddSe(int32_t id) { Append(new CPaniData_AniFrame_SeTag(id)); }
void CPaniData_Anime::AddTranslation(float x, float y, float z) { Append(new CPaniData_AniFrame_TranslationTag(x, y, z)); }
void CPaniData_Anime::AddEnd(bool keepVisible) { Append(new CPaniData_AniFrame_EndTag(keepVisible)); }

void CPaniData_Anime::ClearFrame() {
  DeleteItems();
  ResetPlay();
}

void CPaniData_Anime::Init() {
  data = nullptr;
  priority = 0;
  priority_override = 0;
  override_flag = 0;
  render_priority = -1;
  render_scale = 1.0f;
  start_wait = 0.0f;
  speed = 1.0f;
  visible = 1;
  render_flags = 0;
  items_in_state = 0;
  ResetPlay();
}

void CPaniData_Anime::ResetPlay() {
  total_time = 0.0f;
  time_in_item = 0.0f;
  eased = 0.0f;
  linear = 0.0f;
  item_index = 0;
  position_x = 0;
  position_y = 0;
  mode = 0;
  stopped = 0;
  colour = 0xFFFFFFFFu;
  colour2 = 0;
  x_scale = 1000;
  matrix = PaniMatrix::Identity();
}

int32_t CPaniData_Anime::FindTag(const char* name) const {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->Kind() == kPaniItemLabel && items[i]->GetTagName() == name) return static_cast<int32_t>(i);
  return -1;
}

void CPaniData_Anime::SetFrameIndex(int32_t n) {
  item_index = n;
  const CPaniData_AniFrameTag* item = ItemAt(n);
  const float length = item ? item->GetLength() : 0.0f;
  linear = std::fabs(length) < 0.00001f ? 0.0f : time_in_item / length;
  eased = PaniEase(item ? item->GetInterpKind() : 0, linear);
  SkipTagItems();
}

void CPaniData_Anime::SetFrameByTag(const char* name) {
  const int32_t i = FindTag(name);
  SetFrameIndex(i == -1 ? 0 : i);
}

bool CPaniData_Anime::IsFrameAt(int32_t n) const {
  const CPaniData_AniFrameTag* item = ItemAt(n);
  return item == nullptr || !IsTagKind(item->Kind());
}

void CPaniData_Anime::SkipTagItems() {
  // A list made only of tags would walk for ever; one lap is enough to reach
  // any frame item there is.
  for (size_t guard = 0; guard <= items.size() && !IsFrameAt(item_index); ++guard) item_index = Advance(item_index, true);
}

int32_t CPaniData_Anime::Advance(int32_t index, bool fire) {
  if (items.empty()) return 0;
  const int32_t start = index;
  const int32_t count = static_cast<int32_t>(items.size());
  // Jumps among tags can form a ring that never meets a frame item nor the
  // start; a walk longer than the list has found such a ring.
  for (int32_t guard = 0; guard <= count + 1; ++guard) {
    CPaniData_AniFrameTag* item = ItemAt(index);
    bool jumped = false;
    const int32_t kind = item ? item->Kind() : kPaniItemFrame;
    switch (kind) {
      case kPaniItemJump: {
        const int32_t flag = item->GetJumpFlag();
        const int32_t value = item->GetJumpValue();
        bool take = true;
        if (flag == kPaniJpEqual) take = value == mode;
        else if (flag == kPaniJpGreater) take = value > mode;
        else if (flag == kPaniJpLess) take = value < mode;
        if (take) {
          int32_t target = item->GetJumpTarget();
          if (target == -1) {
            target = FindTag(item->GetJumpLabel().c_str());
            if (target == -1) target = 0;
          }
          index = target;
          jumped = true;
        }
        break;
      }
      case kPaniItemTranslation:
        if (fire) matrix = PaniMatrix::Multiply(matrix, PaniMatrix::Translation(item->GetMoveX(), item->GetMoveY(), item->GetMoveZ()));
        break;
      case kPaniItemMode:
        if (fire) mode = item->GetMode();
        break;
      case kPaniItemSe:
        if (fire) PlayItemSound(item->GetSeId());
        break;
      case kPaniItemEnd:
        // Only the play reaches the end: a look ahead (the drawing's next
        // cell) must not stop the animation, or a frame that is drawn would
        // end it a frame before one that is only stepped, and a battle
        // stepped again after a rollback would not match the one shown.
        if (fire) {
          stopped = 1;
          if (!item->KeepsVisible()) visible = 0;
        }
        while (index > 0) {
          --index;
          if (IsFrameAt(index)) break;
        }
        jumped = true;
        break;
      default:
        break;
    }
    if (!jumped) {
      // Compared before stepping: a state image or a jump can leave the index
      // anywhere, up to the largest int.
      if (index >= count - 1) {
        index = item ? item->GetJumpTarget() : 0;
      } else {
        ++index;
      }
    }
    if (IsFrameAt(index) || index == start) return index;
  }
  return index;
}

void CPaniData_Anime::Update() {
  if (stopped) return;
  const float dt = speed * kFrameSeconds;
  if (start_wait > 0.0f) {
    start_wait -= dt;
    if (start_wait < 0.0f) start_wait = 0.0f;
    return;
  }
  time_in_item += dt;
  if (!items.empty()) {
    CPaniData_AniFrameTag* item = ItemAt(item_index);
    float length = item ? item->GetLength() : 0.0f;
    // A state image may carry any time; a walk this long is no real play
    // and ends rather than hanging the frame.
    for (int32_t guard = 0; time_in_item >= length && guard < kMaxStepsPerUpdate; ++guard) {
      const float before = time_in_item;
      time_in_item -= length;
      item_index = Advance(item_index, true);
      item = ItemAt(item_index);
      if (!(time_in_item < before)) break;
      length = item ? item->GetLength() : 0.0f;
    }
    length = item ? item->GetLength() : 0.0f;
    linear = std::fabs(length) < 0.00001f ? 0.0f : time_in_item / length;
    eased = PaniEase(item ? item->GetInterpKind() : 0, linear);
  }
  total_time += dt;
}

void CPaniData_Anime::Render() {
  if (!visible || data == nullptr || start_wait > 0.0f || items.empty()) return;
  CPaniData_AniFrameTag* cur = ItemAt(item_index);
  CPaniData_AniFrameTag* next = ItemAt(Advance(item_index, false));
  int32_t p = priority;
  if (override_flag && priority_override > 0) p = priority_override;
  if (render_priority >= 0) {
    p = render_priority;
    if (render_scale > 0.0f) p += static_cast<int32_t>(static_cast<float>(render_priority) * render_scale);
    if (p < 0) p = 0;
  }
  data->draw_priority = p;
  PaniMatrix m = matrix;
  m = PaniMatrix::Multiply(PaniMatrix::Translation(static_cast<float>(position_x), static_cast<float>(position_y), 0.0f), m);
  if (x_scale != 1000) m = PaniMatrix::Multiply(PaniMatrix::Scaling(static_cast<float>(x_scale) / 1000.0f, 1.0f, 1.0f), m);
  data->anim_matrix = m;
  data->colour = colour;
  data->colour2 = colour2;
  if (!data->ResolveCell(cur)) return;
  if (data->ResolveCell(next)) {
    data->DrawBlended(eased, cur->GetCellIndex(), next->GetCellIndex());
  } else if (cur->GetCellIndex() != -1) {
    data->DrawBlended(1.0f, cur->GetCellIndex(), -1);
  }
}

}  // namespace scene
