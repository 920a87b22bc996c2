// The character select's screen parts: the rules that do not depend on
// their pictures (the time digits with their red blink over the last
// seconds, which arrow flashes when a side steps its colour), and the part
// animations that draw the screen from the select's cut files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace selection {

struct ColorListWindows;

// What the time display shows for a time value t (seconds): nothing at 99
// or more (the scene passes 1000 before the time is to show), the infinity
// mark below 0, otherwise two digits: 0 at exactly 0, else the whole part
// of t plus one, modulo 100. From 1 to 8 the digits blink red (0xFF8080)
// and white every 4 frames.
struct CSelTimeDigits {
  bool shown = false;
  bool infinity = false;
  int32_t tens = 0;
  int32_t ones = 0;
  uint32_t rgb = 0xFFFFFFu;
};
CSelTimeDigits CSel_TimeDigits(float t);

// The arrow a colour step flashes: +1 right for a rise, -1 left for a fall,
// 0 for no change. From colour 0 to 2 or more is a fall and from 2 or more
// to 0 a rise: the list wrapped round.
int32_t CSel_ArrowFlash(int32_t previous, int32_t color);

}  // namespace selection

// ---- the screen's part animations ----

namespace scene {
class CPaniData;
class CPaniData_Anime;
class CPaniData_AnimeManager;
}  // namespace scene

namespace selection {

inline constexpr const char* kCSelMainCut = "./grpdat/CSel/csel00.pat";
inline constexpr const char* kCSelCharaCut = "./grpdat/CSel/chara/cs_chr%03d.pat";
inline constexpr const char* kCSelRandomCut = "./grpdat/CSel/chara/cs__.pat";
inline constexpr const char* kCSelAnimPath = "./grpdat/CSel/CSelAnim.ini";
inline constexpr int32_t kCSelMaxIcons = 39;
inline constexpr int32_t kCSelRandomSection = 99;

// One grid character's icon as the animation list describes it.
struct CSelIconEntry {
  int32_t number = 0;  // the section's number: the character (99 the random cell)
  int32_t patterns = 5;
  std::string icon;
  std::string hiddenIcon;
  int32_t x = 0;
  int32_t y = 0;
  int32_t delay = 0;
  std::string cursor[3];  // side 1, side 2, both
  bool random = false;
};
// Reads the icon entries from "000" upward; the first missing number reads
// "099" (the random cell) instead, which ends the list; with "099" missing
// too that number is passed over. At most kCSelMaxIcons.
std::vector<CSelIconEntry> CSel_ReadIconEntries(const char* text);

// What the scene tells the parts of a side each frame.
struct CSelSideView {
  int32_t chara = -1;        // shown character, -1 none
  int32_t status = 0;        // 1 on the frame the character is decided
  bool onRandom = false;     // the cursor stands on the random cell
  bool changed = false;      // the shown character changed: its face restarts
  bool shown = false;        // the side takes part
  int32_t color = 0;
  int32_t colorCount = 0;
  bool colorChanged = false;
  int32_t windowTarget = 0;  // colour window: 0 closed, 1 opening, 2/3 open
  int32_t windowCurrent = 0;
  int32_t colorStep = 0;
  int32_t optionMode = 0;
  int32_t option = 0;
  bool local = false;
};

// The select's visual set: background and intro, the icons with each
// side's cursor, name lines, big faces, colour window frames with their
// arrow flashes and the time digits, all part animations from the cut
// files. It owns no game logic: the scene feeds it each side's view.
class CSel_PAni {
 public:
  // Loads the cut files and the animation list, builds every part. Missing
  // files are told once each and leave their parts out.
  CSel_PAni();
  // From cut data and an animation list already in hand (tests).
  CSel_PAni(scene::CPaniData* main, std::vector<std::unique_ptr<scene::CPaniData>> charas,
            scene::CPaniData* random, const char* animText);
  virtual ~CSel_PAni();
  CSel_PAni(const CSel_PAni&) = delete;
  CSel_PAni& operator=(const CSel_PAni&) = delete;

  void Update();
  void Draw();
  void BindThumbnails();
  void ShowFace(int32_t side, int32_t chara);
  void SetTimePriority(int32_t p);
  void ResetColorSelect(int32_t side);
  void UpdateColorWindows();
  void UpdateTime();
  // Places list's cursor on the icon of `cell` (a character, or 99).
  void ShowCursor(int32_t list, int32_t cell, int32_t previous, bool hide, bool restart, bool flash);

  CSelSideView side[2];
  float time = -1.0f;
  int32_t gameMode = 0;
  int32_t activeSide = 0;
  bool loaded = false;  // the main cut file was read

  const std::vector<CSelIconEntry>& Icons() const { return icons_; }
  scene::CPaniData_Anime* Part(const char* name) const;
  scene::CPaniData_AnimeManager& Parts() { return *parts_; }
  // The icon index standing for a cell (the random cell's the last); -1.
  int32_t IconOf(int32_t cell) const;
  int32_t FrameCount() const { return frames_; }

 private:
  struct CursorEntry {
    scene::CPaniData_Anime* cursor = nullptr;
    scene::CPaniData_Anime* name = nullptr;
    scene::CPaniData_Anime* face = nullptr;
  };
  void Build(const char* animText);
  void BuildIconParts();
  void UpdateCursors();
  void UpdateArrows();
  void UpdateNameLines();

  std::unique_ptr<scene::CPaniData> main_;
  std::vector<std::unique_ptr<scene::CPaniData>> charas_;
  std::unique_ptr<scene::CPaniData> random_;
  std::unique_ptr<scene::CPaniData_AnimeManager> parts_;
  std::vector<CSelIconEntry> icons_;
  std::vector<CursorEntry> lists_[3];
  int32_t previousCell_[3] = {-1, -1, -1};
  int32_t previousColor_[2] = {-1, -1};
  float elapsed_ = 0.0f;
  int32_t frames_ = 0;
};

// The parts of the select's current visit (null outside one, or while the
// loader still builds them).
CSel_PAni* CharaSelect_ScreenParts();
// Builds the parts for a visit behind the now-loading screen (on a loader
// thread; a scripted run builds them at once, so its frames stay the same),
// and answers whether they are ready.
void CharaSelect_StartScreenParts();
bool CharaSelect_ScreenPartsReady();
void CharaSelect_FreeScreenParts();
// Feeds the parts the sides' views from the select's records and steps
// them: whether the visit reads input yet, its active side and the time it
// shows.
void CharaSelect_StepScreenParts(bool inputEnabled, int32_t activeSide, float shownTime,
                                 const ColorListWindows& windows);

}  // namespace selection
