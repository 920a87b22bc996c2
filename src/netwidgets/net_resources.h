// The network menus' resource set (namespace netwidgets): the pictures,
// pattern files and text tables every network screen draws from, loaded by
// numbered step codes 0..31 and released by unload modes 0..3.
//
// A caller fills the step list, then runs it on the set's own loader thread
// (`StartLoad`, polled with `PollLoadFinished` while the loading scene
// shows) or in the calling thread (`LoadInCaller`, the worker threads of the
// network menu and of other screens). While a load runs the game thread
// reads and releases nothing of the set: every slot is read only once the
// end has been seen, which the thread's state word publishes.
//
// The steps that belong to the screens above (the menu music, the shared
// part managers and the parts built from the pattern files, the player
// cards, the backgrounds, the version table) go to the owner's
// `NetMenuResourceHost`; the pictures come through a `NetPictureSource`.
// A picture or pattern file that cannot be read is named on stderr and its
// slot stays empty: drawers test for that and draw the screen plain.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/dx_texture.h"
#include "netwidgets/menu_bgm.h"
#include "netwidgets/net_avatar_offsets.h"
#include "netwidgets/net_avatars.h"
#include "netwidgets/net_battle_activity.h"
#include "netwidgets/net_board_loader.h"
#include "netwidgets/net_chara_files.h"
#include "netwidgets/net_dot_faces.h"
#include "netwidgets/net_member_marks.h"
#include "netwidgets/net_picture_source.h"
#include "netwidgets/net_chat_sounds.h"
#include "netwidgets/net_csv.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_tuning.h"
#include "scene/scene_loader.h"

namespace netwidgets {

// What the network menu that owns the set does for the steps its screens
// own. Calls come on the thread that runs the load (RunScreenStep, the
// music, the character list) or on the game thread (the rest).
class NetMenuResourceHost {
 public:
  virtual ~NetMenuResourceHost() = default;
  // Code 0, after the music list: the menu music's load step for the
  // selection byte and the context word of the music choice.
  virtual void LoadMenuMusic(uint8_t selection, int32_t context) = 0;
  // The character numbers of the character table's display order (codes 8
  // and 25); numbers outside 0..63 are ignored.
  virtual std::vector<int32_t> DisplayOrderCharacters() = 0;
  // A step of the screens: 14 (shared part managers), 15..18 with the
  // pattern data the set has just loaded for it (null otherwise), 19 (the
  // listed player cards), 20 after the text tables (the version table),
  // 22 and 23 (background reload, flag 1 and 0), 24 (common background),
  // 31 (the network character illustrations: both slots cleared, the
  // chosen character's loaded and shown).
  virtual void RunScreenStep(int32_t code, scene::CPaniData* pattern) = 0;
  // What the screens hold for an unload mode (0..3; mode 3 releases what
  // the codes of the step list loaded), with the mode's common tail.
  virtual void UnloadScreenSteps(uint32_t mode, bool keep, const std::vector<int32_t>& step_list) = 0;
  // After a load started with the display-reset flag: the background and
  // header display states back to 0.
  virtual void ResetDisplayStates() = 0;
  // The character files the avatars and dot faces read (codes 25 and 26);
  // null when the owner has none: those steps say once that they cannot
  // run and leave their slots empty.
  virtual NetCharaFiles* CharaFiles() = 0;
};

// Until the network menu's screens bring their own: each step says once
// that it is not built and does nothing; no characters are listed.
class PlainNetMenuResourceHost final : public NetMenuResourceHost {
 public:
  void LoadMenuMusic(uint8_t selection, int32_t context) override;
  std::vector<int32_t> DisplayOrderCharacters() override { return {}; }
  void RunScreenStep(int32_t code, scene::CPaniData* pattern) override;
  void UnloadScreenSteps(uint32_t, bool, const std::vector<int32_t>&) override {}
  void ResetDisplayStates() override {}
  // No characters are listed, so there are no files to read for them.
  NetCharaFiles* CharaFiles() override { return nullptr; }
};

inline constexpr int32_t kNetIconSheetCount = 5;
inline constexpr int32_t kNetIllustrationCount = 64;
inline constexpr int32_t kNetRoomChipCount = 3;
inline constexpr int32_t kNetPatternSetCount = 6;
// The value texts' labels, assigned by the CSV step.
inline constexpr int32_t kNetValueLabelCount = 11;

// The loaded slots, in one record the set hands out read-only.
struct NetResourceSlots {
  std::array<gfx::DxTexHandle, kNetIconSheetCount> iconSheets{};  // codes 1..5
  gfx::DxTexHandle listSheet = nullptr;                          // 6
  gfx::DxTexHandle frameRateIcons = nullptr;                     // 7
  std::array<gfx::DxTexHandle, kNetIllustrationCount> illustrations{};  // 8, by character number
  gfx::DxTexHandle stageSample = nullptr;                        // 9
  std::array<gfx::DxTexHandle, kNetRoomChipCount> roomChips{};   // 10
  gfx::DxTexHandle tableSheet = nullptr;                         // 11
  gfx::DxTexHandle roomIconSheet = nullptr;                      // 12
  gfx::DxTexHandle systemFontSheet = nullptr;                    // 13
};

class CNetworkMenuResourceData {
 public:
  // The set fills the text cells, row tables and text engine it is given
  // and plays through the music of the selection; all outlive it.
  CNetworkMenuResourceData(NetMenuResourceHost& host, NetPictureSource& pictures, NetworkMenuTextCells& cells,
                           NetworkCsvTables& tables, NetworkText& text, MenuBgmList& bgm_list,
                           MenuMusic& music, MenuBgmSelection& bgm_selection);
  // Waits for a load still running, then releases the set's own pictures
  // and pattern sets (the owner unloads the rest before it goes).
  virtual ~CNetworkMenuResourceData();
  CNetworkMenuResourceData(const CNetworkMenuResourceData&) = delete;
  CNetworkMenuResourceData& operator=(const CNetworkMenuResourceData&) = delete;

  // The step list the next load runs (a caller clears and fills it).
  std::vector<int32_t>& StepList() { return steps_; }
  void SetBgmSelectionByte(uint8_t value) { bgmSelectionByte_ = value; }

  // Unload mode 0, then the list on the loader thread: 1 when it started,
  // 0 when it could not (the poll then finds the load finished) or when a
  // load still runs (nothing is changed then).
  int32_t StartLoad(bool display_reset);
  // The list in the calling thread (unload mode 0 first when asked).
  void LoadInCaller(bool display_reset, bool unload_first);
  // Once the loader thread has ended (or never started): the finish is
  // handled once, with the display reset when asked. True from then on.
  bool PollLoadFinished();
  bool IsFinishHandled() const { return finishHandled_; }
  // The step codes in list order; a code above 31 does nothing.
  void RunLoadSteps();
  // Releases by mode (see the .cpp); a mode above 3 only clears the
  // finish-handled flag, as every mode does.
  void Unload(uint32_t mode, bool keep);
  // Every slot empty, both flags clear.
  void ResetAll();

  const NetResourceSlots& Slots() const { return slots_; }
  // Pattern sets 0..5: 1 network00.pat (the menu's part data), 2
  // replay00.pat, 3 the cursor effects, 4 network_win00; 0 and 5 are filled
  // by no step.
  NetPatternSet& PatternSet(int32_t i) { return patterns_[static_cast<size_t>(i < 0 || i >= kNetPatternSetCount ? 0 : i)]; }
  const NetPatternSet& PatternSet(int32_t i) const {
    return patterns_[static_cast<size_t>(i < 0 || i >= kNetPatternSetCount ? 0 : i)];
  }
  // The value texts' labels and extra label, as the CSV step assigned them.
  const std::array<std::string, kNetValueLabelCount>& ValueLabels() const { return labels_; }
  const std::string& ExtraValueLabel() const { return extraLabel_; }
  // The chat sound sets (code 28).
  const ChatSoundSets& ChatSounds() const { return chatSounds_; }
  ChatSoundSets& ChatSounds() { return chatSounds_; }
  scene::CSceneResourceThread& LoaderThread() { return thread_; }
  // The avatars (code 25), the dot faces that the character sprites draw
  // (26) and the avatars' draw-priority offsets (29).
  const NetAvatarSet& Avatars() const { return avatars_; }
  NetAvatarSet& Avatars() { return avatars_; }
  const NetDotFaces& DotFaces() const { return dotFaces_; }
  const AvatarDrawPriorityOffsets& AvatarOffsets() const { return avatarOffsets_; }
  // The rooms' win and lose mark animations, built with pattern set 1
  // (code 15) and let go by every unload.
  NetMemberMarkSets& MemberMarks() { return memberMarks_; }
  // The information page's lines (code 27) and the profile pictures (30).
  const BattleActivityTable& ActivityTable() const { return activityTable_; }
  ProfilePictureSet& ProfilePictures() { return profiles_; }
  const ProfilePictureSet& ProfilePictures() const { return profiles_; }

 private:
  class CLoadThread final : public scene::CSceneResourceThread {
   public:
    explicit CLoadThread(CNetworkMenuResourceData& owner) : owner_(owner) {}
    ~CLoadThread() override { Join(); }

   protected:
    int32_t Run() override;

   private:
    CNetworkMenuResourceData& owner_;
  };

  void RunStep(int32_t code);
  void LoadCsvStep();
  gfx::DxTexHandle Picture(const char* path);
  void LoadPattern(int32_t set, const char* path);
  void Release(gfx::DxTexHandle& handle);
  // A step that loads a slot again lets its earlier picture go first.
  void Reload(gfx::DxTexHandle& handle, const char* path);
  void ReleaseCode(int32_t code);

  NetMenuResourceHost& host_;
  NetPictureSource& pictures_;
  NetworkMenuTextCells& cells_;
  NetworkCsvTables& tables_;
  NetworkText& text_;
  MenuBgmList& bgmList_;
  MenuMusic& music_;
  MenuBgmSelection& bgmSelection_;

  bool displayReset_ = false;
  bool finishHandled_ = false;
  NetResourceSlots slots_;
  std::array<NetPatternSet, kNetPatternSetCount> patterns_;
  // After the pattern sets: its animations point into set 1.
  NetMemberMarkSets memberMarks_;
  std::vector<int32_t> steps_;
  uint8_t bgmSelectionByte_ = 0;
  std::array<std::string, kNetValueLabelCount> labels_;
  std::string extraLabel_;
  ChatSoundSets chatSounds_;
  NetAvatarSet avatars_;
  NetDotFaces dotFaces_;
  AvatarDrawPriorityOffsets avatarOffsets_;
  BattleActivityTable activityTable_;
  ProfilePictureSet profiles_;
  // Last member: built after, and joined before, everything it loads into.
  CLoadThread thread_;
};

// Where the music list's random generator starts: the load's own clock
// reading, never the battle's generators.
int32_t MenuBgmListSeed();

}  // namespace netwidgets
