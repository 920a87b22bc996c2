// Public header of src/chardata (namespace chardata).
// Character-data files ("Mervil6DataFile") and their project INI: a
// character's numbered patterns, each a list of frames with up to five image
// layers, timing and end actions, state, attack, effect and condition blocks
// and hit rectangles. Playback (mrv6_playback.h) and the battle read the
// records; the pictures a set also points to are the drawing layer's, loaded
// by `Mrv6Set_Load` (gfx/chara_set.h), so the simulation can hold a set and
// run without ever touching them.
//
// The reader bounds every count, slot and pool index: a slot or index
// outside its table is read and dropped; a file that ends inside a block
// keeps the patterns completed before it and reports false.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace gfx { class CBmpCutSheet; }
namespace gfx { struct CPatData; }

namespace chardata {

inline constexpr int32_t kMrv6Patterns = 1000;
inline constexpr int32_t kMrv6Layers = 5;
inline constexpr int32_t kMrv6ModePooled = 1;
inline constexpr int32_t kMrv6ModeIndividual = 0;
inline constexpr int32_t kMrv6ModeSkip = 250;

// Posture of a frame's state block.
inline constexpr uint8_t _Status_Stand = 0;
inline constexpr uint8_t _Status_Air = 1;
inline constexpr uint8_t _Status_Crouch = 2;

// Frame flag bits that playback reads.
inline constexpr uint8_t _FrameFlagEx_ChakutiEnd = 1;
inline constexpr uint8_t _FrameFlagEx_LoopCheck = 2;
inline constexpr uint8_t _FrameFlagEx_JumpRel = 4;
inline constexpr uint8_t _FrameFlagEx_LEJumpRel = 8;

struct Mrv6Layer {
  uint8_t kind = 0;  // 0 sheet cell, 1 part pattern
  int16_t cell = -1;
  int32_t offset_x = 0, offset_y = 0;
  uint8_t red = 255, green = 255, blue = 255;
  uint8_t blend = 0, alpha = 0;
  float rot_x = 0.0f, rot_y = 0.0f, rot_z = 0.0f;  // turns
  uint8_t rot_order = 0;
  float zoom_x = 1.0f, zoom_y = 1.0f;
  uint8_t plane = 0;
};

struct Mrv6FrameImage {
  Mrv6Layer layers[kMrv6Layers];
  uint8_t interpolation = 0;  // "AFHK": easing kind towards the next frame
  uint16_t duration = 0;
  uint8_t end_action = 0;
  uint8_t flags_ex = 0;
  uint16_t afpr = 0;
  uint16_t afid = 0;
  uint32_t afpa = 0;
  int16_t jump_target = 0;
  int16_t landing_target = 0;  // "AFJC"
  int16_t loop_count = 0;
  int16_t loop_exit_target = 0;
  uint8_t afjh = 0;
};

struct Mrv6Movement {
  uint8_t flags = 0;
  int16_t values[4] = {};
};
struct Mrv6StateExtra {
  uint8_t kind = 0;
  int16_t values[4] = {};
  float floats[2] = {};
};

struct Mrv6StateBlock {
  std::optional<Mrv6Movement> movement;
  int16_t asmx = 0;
  std::optional<Mrv6StateExtra> extra;
  uint8_t posture = 0, asys = 0, ascn = 0, ascs = 0, asaa = 0, asmv = 0, asct = 0;
  int32_t asf0 = 0, asf1 = 0, ascf = 0, asat = 0, asde = 0;
};

struct Mrv6AttackBlock {
  int32_t atgd = 0;
  int16_t vectors[3][2][2] = {};  // row, hit/guard, pair
  int16_t athe[2] = {}, atge[2] = {};
  int16_t atsn = 0, atsu = 0;
  uint8_t atkk = 0, atng = 0, ats = 0, atsa = 0, aths = 0, atht = 0, atsh = 0, atrf = 0, athh = 0;
  int16_t atgn = 0, atbc = 0;
  int32_t atf1 = 0;
  int16_t atat = 0, atam = 0, atca = 0, atab = 0, atvd = 0;
  uint8_t atbg = 0;
  uint8_t atc0[3] = {};  // first, third, second value

  bool operator==(const Mrv6AttackBlock&) const = default;

  // The 71-byte big-endian image kept in the battle state image.
  static constexpr int32_t kImageSize = 71;
  static int32_t SaveState(uint8_t* image, const Mrv6AttackBlock* block);
  static int32_t LoadState(Mrv6AttackBlock* block, const uint8_t* image);
};

struct Mrv6EffectBlock {
  int32_t kind = 0, number = 0;
  int32_t params[12] = {};
};
struct Mrv6ConditionBlock {
  int32_t kind = 0;
  int32_t params[10] = {};
};
struct Mrv6HitRect {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  uint8_t flag = 0;
};
// False for null; true exactly when left != right and top != bottom.
bool IsNonEmptyRect16(const Mrv6HitRect* rect);

struct Mrv6Frame {
  uint32_t word = 0;
  Mrv6FrameImage image;
  Mrv6StateBlock* state = nullptr;
  Mrv6AttackBlock* attack = nullptr;
  uint8_t condition_count = 0, effect_count = 0, body_count = 0, attack_rect_count = 0;
  std::vector<Mrv6ConditionBlock*> conditions;
  std::vector<Mrv6EffectBlock*> effects;
  std::vector<Mrv6HitRect*> body_rects;
  std::vector<Mrv6HitRect*> attack_rects;
};

struct Mrv6Pattern {
  char title[32] = {};
  std::string name;  // empty: no name
  int32_t flags = 0;
  int32_t load_mode = 0;
  uint8_t pups = 0;  // palette number of the pattern
  std::vector<Mrv6Frame*> frames;
  uint16_t state_count = 0;
  // Storage of every block the frames point to. The pooled form sizes these
  // from the "PDS2" counts; the individual form appends. Deques keep every
  // element where it is, and a merge moves a pool into `retired` so that
  // frames still pointing into it stay valid.
  std::deque<Mrv6StateBlock> states;
  std::deque<Mrv6HitRect> rects;
  std::deque<Mrv6ConditionBlock> conditions;
  std::deque<Mrv6EffectBlock> effects;
  std::deque<Mrv6AttackBlock> attacks;
  std::list<std::deque<Mrv6HitRect>> retired_rects;
  std::deque<Mrv6Frame> frame_store;

  Mrv6Pattern() = default;
  Mrv6Pattern(const Mrv6Pattern&) = delete;
  Mrv6Pattern& operator=(const Mrv6Pattern&) = delete;
};

struct Mrv6DataList {
  int32_t load_mode = 0;
  std::vector<Mrv6Pattern*> patterns;  // exactly 1000 slots
};

struct Mrv6Project {
  std::string path;
  std::string name;
  std::vector<std::string> data_files;
  std::vector<std::string> sheet_files;
  std::vector<std::string> pat_files;
};

// One character: its pattern table, and the sheet and part pictures only the
// drawing layer reads (opaque here).
struct Mrv6Set {
  Mrv6DataList* list = nullptr;
  gfx::CBmpCutSheet* sheet = nullptr;
  gfx::CPatData* parts = nullptr;
};

Mrv6Project* LoadMrv6ProjectIni(const char* path);
// The same from INI text already in memory (the path names its folder).
Mrv6Project* ParseMrv6ProjectIni(const char* path, const char* text);
Mrv6DataList* Mrv6DataList_New();
bool LoadMrv6DataFile(const char* path, Mrv6DataList* list, int32_t mode);
// The same over a file image in memory.
bool ParseMrv6DataImage(const uint8_t* data, size_t size, Mrv6DataList* list, int32_t mode);
// Path of a project entry: the project's folder plus the entry; "../" steps
// up one folder.
std::string Mrv6_ResolvePath(const std::string& project_path, const std::string& entry);
Mrv6DataList* Mrv6_LoadDataFiles(const Mrv6Project* project);
Mrv6Pattern* PatternList_At(const Mrv6DataList* list, int32_t n);
int32_t Mrv6_FindPattern(const char* name, const Mrv6DataList* list, int32_t hint);
void FreeMrv6Data(Mrv6DataList* list);
void Mrv6_FreePattern(Mrv6Pattern* pattern);

// The process-wide error list: collected only while switched on.
void Mrv6_ReportError(const std::string& message);
void Mrv6_SetErrorCollection(bool on);
const std::vector<std::string>& Mrv6_Errors();

}  // namespace chardata
