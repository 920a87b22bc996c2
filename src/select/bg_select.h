// Public header of src/select (namespace selection).
// The stage and music select: the panel on which the players pick the
// battle's stage and its music after the characters are chosen. Its full
// layout holds the stage strip with the time and the music list; its
// music-only layout one music line. The owner sets it up, opens it, steps
// and draws it every frame until its result is 1 (decided) or 2
// (cancelled), reads the decided stage and music, then releases it.
//
// The music table is three fixed entries (the character's theme, a random
// track, no music) and the sections "00" to "99" of
// "grpdat/CSel/bgmselect.txt"; a missing file leaves the fixed entries and
// is named once on stderr. The entries a player marks as ignored are left
// out of the random picks; the owner's pad marks them (its first button
// the stage, its second the music). The marks are the system data's (its
// voice and selection flag block), stage 90 marked in a new one, and a
// changed mark asks for a save when the panel closes. Online, a guest's
// panel follows the host's through the session's panel messages.
// The full layout draws from the panel's pictures (the stage thumbnails,
// the ignore marks, the panel's cut file "grpdat/CSel/stage_select00.pat");
// its texts are in the system font. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace selection {

struct BgSelectStageItem {
  int32_t number = 0;  // 0: the random entry
  std::string name;
  int32_t thumb = -1;
};

struct BgSelectBgmItem {
  int32_t number = 0;  // -1 the theme, 0 random, -2 no music
  std::string name;
  std::string name_short;
  int32_t content = 0;
};

// The panel message of an online panel: the stage under the stage cursor,
// the music cursor and whether the panel decided. On the wire: a 16-bit
// kind 9 in network byte order, the byte 1, then the stage number's and the
// music cursor's low bytes and the decided flag.
struct BgSelectPanelMessage {
  int32_t stage = 0;
  int32_t music_index = 0;
  bool decided = false;
};
inline constexpr int32_t kBgSelectMessageBytes = 6;
inline constexpr uint16_t kBgSelectMessageKind = 9;
void BgSelect_EncodePanelMessage(const BgSelectPanelMessage& message, uint8_t out[kBgSelectMessageBytes]);
// False for bytes that are not a whole panel message.
bool BgSelect_DecodePanelMessage(const uint8_t* bytes, size_t size, BgSelectPanelMessage* out);

// The network session as an online panel sees it: the guest follows the
// host's panel, and the side that steers sends its panel to the peer. The
// online layer hands one in; offline there is none.
class BgSelectPeer {
 public:
  virtual ~BgSelectPeer() = default;
  // This side follows the host's panel instead of its own pads.
  virtual bool FollowsHost() const = 0;
  // The host's latest panel message, when one came since the last call.
  virtual bool TakeHostMessage(BgSelectPanelMessage* out) = 0;
  // How full the peer's send queue is, in percent.
  virtual int32_t SendQueuePercent() const = 0;
  virtual void SendPanelMessage(const uint8_t* bytes, size_t size) = 0;
};

// What the panel asks of the session around it.
struct BgSelectContext {
  // An online match or room play is in progress: the theme entry leaves
  // the music to the session (-1) and random music is not drawn (0).
  bool online_match = false;
  // The game is online and the session's music set applies (online mode 1
  // or 2, its lists active).
  bool online_lists = false;
  // The session's music set, used while online_lists: flags 0 to 61 are
  // music numbers, flag 62 stands for music 90 and flag 63 for music 91.
  bool online_music_flags[128] = {};
  bool online_stage_flags[128] = {};
  // The online session's panel link; null offline.
  BgSelectPeer* peer = nullptr;
};

// The full layout's pictures: the thumbnail sheets, the two ignore marks
// and the panel's cut file with its animations (bg_select.cpp).
struct BgSelectPictures;

class CBgSelect {
 public:
  static constexpr int32_t kTimerFrames = 1200;
  static constexpr int32_t kFadeFrames = 8;
  static constexpr int32_t kFixedBgmEntries = 3;
  enum : uint32_t {
    kClosed = 0,
    kFadeIn = 2,
    kActive = 3,
    kDecideWait = 4,
    kClosingDecided = 5,
    kClosingCancelled = 6,
    kCancelledAtOnce = 7,
  };
  enum : int32_t { kRunning = 0, kDecided = 1, kCancelled = 2 };

  // A new use: free mode has no time limit and allows cancel. The use
  // shows and changes the ignore marks of `sysdata`.
  void Setup(save::sysdata::SysSaveData& sysdata, bool free_mode, bool music_only);
  // The help texts ("System/str_jp/BgSelectHelpText.csv"); once per use.
  void LoadResources();
  void Open();
  void Update();
  void Draw() const;
  void Release();

  void BuildBgmList();
  void FreeBgmList();
  // Cursor on the stage with that number (the first entry when absent),
  // which becomes the decided stage.
  void SelectStage(int32_t number);
  // Cursor on the music with that number (the first entry when absent);
  // with apply, decided as DecideBgm decides.
  void SelectBgm(int32_t number, bool apply);
  // The entry's index, or the count (cursor kept) when absent.
  int32_t SelectBgmEntryById(int32_t number);
  void DecideBgm();
  // A music number drawn from generator `generator` (0 to 9; 10 the master
  // generator), passing over the music `marks` ignores: 1 when there is
  // nothing to draw from.
  int32_t PickRandomBgm(const save::sysdata::SysSaveData& marks, int32_t generator) const;
  // The owner's mark buttons of this frame (its pad's first button marks
  // the stage, its second the music under the cursor), with whether the
  // stage cursor moves this frame. True when either was pressed: a press
  // takes the place of a decide or cancel of the same frame.
  bool ApplyMarkPresses(bool stage_mark, bool music_mark, bool stage_moving);
  // A guest's panel takes the host's message: the music cursor, the stage
  // cursor searched forwards for the host's stage, and the decision.
  void FollowHost(const BgSelectPanelMessage& message);
  // The marks as they stood before the panel opened (the owner takes the
  // copy), and the save the system data then needs: true, and a save
  // marked pending, when either mark table changed since.
  void SaveSettingsCopy();
  bool CheckSelectionChanged() const;

  // ---- the panel's state (read by the owner and the tests) ----
  // The record of the marks, from Setup.
  save::sysdata::SysSaveData* sysdata = nullptr;
  bool external_input = false;
  int32_t external_direction = 0;
  bool external_decide = false;
  bool external_cancel = false;
  bool free_mode = false;
  bool music_only = false;
  int32_t owner_player = 0;
  int32_t theme_chara = 0;
  BgSelectContext context;

  int32_t result = kRunning;
  uint32_t state = kClosed;
  int32_t state_counter = 0;
  int32_t alpha = 0;
  int32_t timer = kTimerFrames;
  int32_t update_counter = 0;
  int32_t stage_cursor = 0;
  int32_t previous_stage_cursor = 0;
  // Each player's keyboard direction of the last frame: a key moves the
  // cursors once when pushed, as a pad's new direction does.
  uint8_t keyboard_direction[2] = {};
  int32_t stage_flash = 0;
  float stage_slide = 0.0f;
  float music_slide = 0.0f;
  int32_t music_cursor = 0;
  int32_t scroll_counter = 0;
  int32_t decided_stage = 0;
  uint8_t saved_settings[320] = {};
  int32_t decided_music = 0;
  bool theme_flag = false;
  bool random_flag = false;
  bool input_allowed = true;
  bool loaded = false;
  int32_t priority = 100;

  std::vector<BgSelectStageItem> stages;
  std::vector<BgSelectBgmItem> music;
  std::vector<std::string> help_texts;
  // Null in the music-only layout and until loaded; a missing file leaves
  // its part of the panel to the plain look.
  std::shared_ptr<BgSelectPictures> pictures;

 private:
  void DrawStagePictures() const;
};

// The one panel of the process.
CBgSelect& BgSelect();

// The music table every use builds its list from: rebuilt at start-up
// (the fixed entries, then the music list file).
void BgSelect_LoadBgmTable();
void BgSelect_FreeBgmTable();
const std::vector<BgSelectBgmItem>& BgSelect_BgmTable();
// Builds the table from a music list text (tests and tools).
void BgSelect_LoadBgmTableFromText(const char* text);

// The music the last decision took, shared with the battle preparation.
int32_t BgSelect_LastDecidedBgm();
void BgSelect_SetLastDecidedBgm(int32_t number);
// The theme flag of the last decision: the battle preparation then takes the
// music from the character instead.
bool BgSelect_LastDecidedTheme();

// The ignore marks of a record, by stage and by music number (0..127).
bool BgSelect_IsStageIgnored(const save::sysdata::SysSaveData& data, int32_t number);
bool BgSelect_IsBgmIgnored(const save::sysdata::SysSaveData& data, int32_t number);
// Toggles a mark under the panel's limits (at least two stages and four
// music entries of the lists stay unmarked; numbers outside 1..127 and
// negative music are never marked). True when the mark changed.
bool BgSelect_ToggleStageMark(save::sysdata::SysSaveData& data, const CBgSelect& panel, int32_t number);
bool BgSelect_ToggleBgmMark(save::sysdata::SysSaveData& data, const CBgSelect& panel, int32_t number);
// Back to the defaults: nothing marked but stage 90.
void BgSelect_ResetMarks(save::sysdata::SysSaveData& data);

}  // namespace selection
