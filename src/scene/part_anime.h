// Public header of src/scene (namespace scene).
// Part animation: a cut-picture file (CPaniData) holds named cells, and an
// animation (CPaniData_Anime) is a list of items that shows cells one after
// another for given lengths in seconds, blending each part toward the next
// cell along an easing curve, and that can jump, wait on labels, change a
// mode word, move, play a sound and end. A sound item queues its sound of
// the "normal_se" list in the sound layer, keyed so that a battle's rollback
// does not start it twice (audio/se_manager.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/pani_matrix.h"

namespace gfx { struct CPatData; }
namespace gfx {
class CDrawList;
}

namespace scene {

// Interpolation kinds of frame items.
enum : int32_t {
  kPaniIpNormal = 0,
  kPaniIpAccel = 1,
  kPaniIpDecel = 2,
  kPaniIpAccelEx = 3,
  kPaniIpDecelEx = 4,
  kPaniIpAtoD = 5,
  kPaniIpDtoA = 6,
  kPaniIpNone = 7,
};
// Jump flags: jump when the jump's value is equal to, greater or less than
// the mode; any other flag jumps always.
enum : int32_t { kPaniJpEqual = 1, kPaniJpGreater = 2, kPaniJpLess = 3 };

// Item kinds.
enum : int32_t {
  kPaniItemFrame = 0,
  kPaniItemJump = 1,
  kPaniItemLabel = 2,
  kPaniItemTranslation = 3,
  kPaniItemMode = 4,
  kPaniItemSe = 5,
  kPaniItemEnd = 6,
};

inline constexpr int32_t kPaniCellNotLookedUp = -100;

// The eased value of linear progress t for an interpolation kind (1.0 for
// kinds above 6).
float PaniEase(int32_t kind, float t);

// One item of an animation. The accessors answer the neutral value for
// items of other kinds.
class CPaniData_AniFrameTag {
 public:
  explicit CPaniData_AniFrameTag(int32_t kind) : kind_(kind) {}
  virtual ~CPaniData_AniFrameTag() = default;
  int32_t Kind() const { return kind_; }
  virtual int32_t GetSeId() const { return -1; }
  virtual int32_t GetMode() const { return -1; }
  virtual const char* GetCellName() const { return nullptr; }
  virtual int32_t GetCellIndex() const { return -1; }
  virtual void SetCellIndex(int32_t) {}
  virtual float GetLength() const { return 0.0f; }
  virtual int32_t GetInterpKind() const { return 0; }
  virtual int32_t GetJumpTarget() const { return 0; }
  virtual int32_t GetJumpFlag() const { return 0; }
  virtual int32_t GetJumpValue() const { return 0; }
  virtual const std::string& GetJumpLabel() const;
  virtual const std::string& GetTagName() const;
  virtual float GetMoveX() const { return 0.0f; }
  virtual float GetMoveY() const { return 0.0f; }
  virtual float GetMoveZ() const { return 0.0f; }
  virtual int32_t KeepsVisible() const { return 1; }

 private:
  int32_t kind_;
};

class CPaniData_AniFrame : public CPaniData_AniFrameTag {
 public:
  CPaniData_AniFrame(std::string cell, float seconds, int32_t interp)
      : CPaniData_AniFrameTag(kPaniItemFrame), cell_(std::move(cell)), length_(seconds), interp_(interp) {}
  const char* GetCellName() const override { return cell_.c_str(); }
  int32_t GetCellIndex() const override { return index_; }
  void SetCellIndex(int32_t index) override { index_ = index; }
  float GetLength() const override { return length_; }
  int32_t GetInterpKind() const override { return interp_; }
  std::string cell_;
  int32_t index_ = kPaniCellNotLookedUp;
  float length_;
  int32_t interp_;
};

class CPaniData_AniFrame_JumpTag : public CPaniData_AniFrameTag {
 public:
  CPaniData_AniFrame_JumpTag(int32_t target, std::string label, int32_t flag, int32_t value)
      : CPaniData_AniFrameTag(kPaniItemJump), target_(target), label_(std::move(label)), flag_(flag), value_(value) {}
  int32_t GetJumpTarget() const override { return target_; }
  int32_t GetJumpFlag() const override { return flag_; }
  int32_t GetJumpValue() const override { return value_; }
  const std::string& GetJumpLabel() const override { return label_; }
  int32_t target_;
  std::string label_;
  int32_t flag_;
  int32_t value_;
};

class CPaniData_AniFrame_StringTag : public CPaniData_AniFrameTag {
 public:
  explicit CPaniData_AniFrame_StringTag(std::string name) : CPaniData_AniFrameTag(kPaniItemLabel), name_(std::move(name)) {}
  const std::string& GetTagName() const override { return name_; }
  std::string name_;
};

class CPaniData_AniFrame_TranslationTag : public CPaniData_AniFrameTag {
 public:
  CPaniData_AniFrame_TranslationTag(float x, float y, float z) : CPaniData_AniFrameTag(kPaniItemTranslation), x_(x), y_(y), z_(z) {}
  float GetMoveX() const override { return x_; }
  float GetMoveY() const override { return y_; }
  float GetMoveZ() const override { return z_; }
  float x_, y_, z_;
};

class CPaniData_AniFrame_ModeTag : public CPaniData_AniFrameTag {
 public:
  explicit CPaniData_AniFrame_ModeTag(int32_t mode) : CPaniData_AniFrameTag(kPaniItemMode), mode_(mode) {}
  int32_t GetMode() const override { return mode_; }
  int32_t mode_;
};

class CPaniData_AniFrame_SeTag : public CPaniData_AniFrameTag {
 public:
  explicit CPaniData_AniFrame_SeTag(int32_t id) : CPaniData_AniFrameTag(kPaniItemSe), id_(id) {}
  int32_t GetSeId() const override { return id_; }
  int32_t id_;
};

class CPaniData_AniFrame_EndTag : public CPaniData_AniFrameTag {
 public:
  explicit CPaniData_AniFrame_EndTag(bool keepVisible) : CPaniData_AniFrameTag(kPaniItemEnd), keep_(keepVisible ? 1 : 0) {}
  int32_t KeepsVisible() const override { return keep_ ? 1 : 0; }
  uint8_t keep_;
};

// A default item of a kind (null for an unknown kind).
CPaniData_AniFrameTag* PaniNewDefaultItem(int32_t kind);

// One pattern draw as the part drawer receives it.
struct PaniDrawRequest {
  gfx::CDrawList* list = nullptr;  // null: the default list
  int32_t priority = 0;
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t colour2 = 0;
  const gfx::CPatData* data = nullptr;
  int32_t cell = -1;
  int32_t next_cell = -1;  // -1: no blend partner
  float blend = 1.0f;      // weight of cell; next_cell gets 1 - blend
  gfx::PaniMatrix matrix{};
  int32_t flags = 0;
};
// Pattern draws go to the part drawer (scene/pani_drawer.h), which queues
// them into the request's list.

// One loaded cut-picture file with its matrices and draw settings.
class CPaniData {
 public:
  CPaniData();
  explicit CPaniData(const char* path);
  virtual ~CPaniData();
  CPaniData(const CPaniData&) = delete;
  CPaniData& operator=(const CPaniData&) = delete;

  void Clear();
  // Frees any loaded data, loads the ".pat" file and resets both matrices.
  bool Load(const char* path);
  // Takes over data that is already loaded (tests and tools build it in memory).
  void Adopt(gfx::CPatData* data);
  void FreePat();
  void SetPosition(int32_t x, int32_t y);
  void Translate(float x, float y);
  void Scale(float sx, float sy);
  void SetAnimMatrix(const gfx::PaniMatrix& m) { anim_matrix = m; }
  void SetTranslation(float x, float y);

  // Looks the item's cell up by name once and caches the index.
  bool ResolveCell(CPaniData_AniFrameTag* item) const;
  void DrawBlended(float w, int32_t cell, int32_t nextCell) const;
  void DrawCell(int32_t cell) const;
  void DrawItems(float w, CPaniData_AniFrameTag* item, CPaniData_AniFrameTag* nextItem) const;

  // The 32-bit word a full state image stores for this data set, and the
  // live data set of such a word (null when it is gone).
  uint32_t StateToken() const { return token_; }
  static CPaniData* FromStateToken(uint32_t token);

  int32_t draw_priority = 0;
  gfx::CPatData* cut_data = nullptr;
  gfx::PaniMatrix base_matrix{};
  gfx::PaniMatrix anim_matrix{};
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t colour2 = 0;
  gfx::CDrawList* draw_list = nullptr;
  int32_t draw_flags = 0;
  int32_t spare = 0;

 private:
  uint32_t token_ = 0;
};

class CPaniData_Anime {
 public:
  CPaniData_Anime();
  virtual ~CPaniData_Anime();
  CPaniData_Anime(const CPaniData_Anime&) = delete;
  CPaniData_Anime& operator=(const CPaniData_Anime&) = delete;

  void SetCDat(CPaniData* d) { data = d; }
  bool IsNull() const { return data == nullptr; }
  void AddFrame(const char* cell, float seconds) { AddFrameEx(cell, seconds, 0); }
  void AddFrameEx(const char* cell, float seconds, int32_t kind);
  void AddFrameSequence(const char* prefix, int32_t first, int32_t count, int32_t step, int32_t ignored, float seconds);
  void AddJump(int32_t target) { AddModeJump(target, 0, 0); }
  void AddModeJump(int32_t target, int32_t flag, int32_t value);
  void AddTagJump(const char* label) { AddModeTagJump(label, 0, 0); }
  void AddModeTagJump(const char* label, int32_t flag, int32_t value);
  void AddTag(const char* name);
  void AddModeTag(int32_t mode);
  void AddSe(int32_t id);
  void AddTranslation(float x, float y, float z);
  void AddEnd(bool keepVisible);
  void SetPrio(int32_t p) { priority = p; }
  void SetMode(int32_t m) { mode = m; }
  int32_t GetMode() const { return mode; }
  // Wraps around like the script's 32-bit integers.
  void AddMode(int32_t d) { mode = static_cast<int32_t>(static_cast<uint32_t>(mode) + static_cast<uint32_t>(d)); }
  void SetView(int32_t v) { visible = v; }
  int32_t GetView() const { return visible; }
  void SetStartWait(float s) { start_wait = s; }
  void SetPosition(int32_t x, int32_t y) {
    position_x = x;
    position_y = y;
  }
  void ClearFrame();
  void ReserveItems(size_t n) { items.reserve(n); }
  void Init();
  void ResetPlay();
  int32_t FindTag(const char* name) const;
  void SetFrameIndex(int32_t n);
  void SetFrameByTag(const char* name);
  bool IsFrameAt(int32_t n) const;
  void SkipTagItems();
  int32_t Advance(int32_t index, bool fire);
  void Update();
  void Render();

  CPaniData* data = nullptr;
  int32_t priority = 0;
  int32_t priority_override = 0;
  uint8_t override_flag = 0;
  int32_t render_priority = -1;
  float render_scale = 1.0f;
  float total_time = 0.0f;
  float start_wait = 0.0f;
  float time_in_item = 0.0f;
  float eased = 0.0f;
  float linear = 0.0f;
  float speed = 1.0f;
  int32_t item_index = 0;
  std::vector<CPaniData_AniFrameTag*> items;  // owned
  int32_t position_x = 0, position_y = 0;
  int32_t x_scale = 1000;
  gfx::PaniMatrix matrix{};
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t colour2 = 0;
  int32_t visible = 1;
  int32_t mode = 0;
  int32_t stopped = 0;
  int32_t render_flags = 0;
  uint8_t items_in_state = 0;

 private:
  void Append(CPaniData_AniFrameTag* item) { items.push_back(item); }
  CPaniData_AniFrameTag* ItemAt(int32_t index) const;
  void DeleteItems();
};

}  // namespace scene
