// The long lists' cursor and the player information editor: list moves by
// rows and pages, stops while held and wraps on a fresh press; the editor
// stores a line's item, refuses one another line shows and leaves the
// stored item alone on cancel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_call_log.h"
#include "core/game_file.h"
#include "customize/customize_items.h"
#include "customize/customize_menu.h"
#include "customize/customize_top_menu.h"
#include "customize/word_list.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

using namespace customize;
namespace sd = save::sysdata;

namespace {

struct Move {
  uint8_t dir;   // with key repeat; 0 none
  uint8_t held;  // held this frame
};

// Runs the moves and answers the index after each.
std::vector<int32_t> Walk(int32_t n, WordListCursor c, std::initializer_list<Move> moves) {
  std::vector<int32_t> at;
  for (const Move& m : moves) {
    StepWordList(&c, n, m.dir, m.held, false, false);
    at.push_back(c.Index());
  }
  return at;
}

TEST(WordList, MovesStopAtTheEndsWhileHeldAndWrapOnAFreshPress) {
  struct Case {
    const char* what;
    int32_t n;
    WordListCursor from;
    std::vector<Move> moves;
    std::vector<int32_t> at;
  };
  WordListCursor at3;
  at3.row = 3;
  WordListCursor last_of_14;  // right held from the frame before
  last_of_14.top = 1;
  last_of_14.row = 12;
  last_of_14.forward_held = true;
  const std::vector<Case> cases = {
      {"a short list wraps up on a fresh press", 10, {}, {{8, 8}}, {9}},
      {"right from 3 of 10 stops on the last, left on the first", 10, at3, {{6, 6}, {0, 0}, {4, 4}}, {9, 9, 0}},
      {"down from row 12 of 14 scrolls by one", 14, WordListCursor{12, 0}, {{2, 2}}, {13}},
      {"right from the last of 14 wraps only when fresh", 14, last_of_14, {{6, 6}, {0, 0}, {6, 6}}, {13, 13, 0}},
      {"right moves twelve in a list of 40", 40, {}, {{6, 6}, {0, 0}, {6, 6}}, {12, 12, 24}},
      {"up from the first of 40 wraps to the last page", 40, {}, {{8, 8}}, {39}},
  };
  for (const Case& c : cases) {
    WordListCursor cursor = c.from;
    std::vector<int32_t> at;
    for (const Move& m : c.moves) {
      StepWordList(&cursor, c.n, m.dir, m.held, false, false);
      at.push_back(cursor.Index());
      EXPECT_GE(cursor.row, 0) << c.what;
      EXPECT_LT(cursor.row, kWordListRows) << c.what;
    }
    EXPECT_EQ(at, c.at) << c.what;
  }
  // Holding down: the first press moves, the repeats stop at 19; released
  // and pressed again, the cursor wraps to the first.
  WordListCursor c;
  for (int i = 0; i < 25; ++i) StepWordList(&c, 20, 2, 2, false, false);
  EXPECT_EQ(c.Index(), 19);
  EXPECT_FALSE(StepWordList(&c, 20, 2, 2, false, false)) << "no sound while it stands at the end";
  EXPECT_EQ(Walk(20, c, {{0, 0}, {2, 2}}), (std::vector<int32_t>{19, 0}));
}

const std::filesystem::path kInfoRoot =
    std::filesystem::temp_directory_path() / ("player_info_tests_" + std::to_string(::getpid()));

constexpr int kInfoDown = 0x28, kInfoDecide = 'X', kInfoCancel = 'Z';

void InfoKeys(std::initializer_list<int> keys) {
  uint8_t bytes[256] = {};
  for (int k : keys) bytes[k & 0xFF] = 0x80;
  vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
  input::UpdatePadInputsStep(1);
}

class PlayerInfoEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::ResetKeyboardContext();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    for (int i = 0; i < 4; ++i) input::GetPadConfig(i).ResetToDefaults();
    input::GetSystemPadConfig().ResetToDefaults();
    core::SetDataRoot(kInfoRoot.string());
    std::vector<CustomizeInfoItem> items(8);
    for (size_t i = 0; i < items.size(); ++i) items[i].name = "item " + std::to_string(i);
    CustomizeInfoItems_Set(items);
    log_ = std::make_unique<audio::SoundCallLog>();
  }
  void TearDown() override {
    CustomizeInfoItems_Set({});
    log_.reset();
    input::ResetKeyboardContext();
  }
  // The editor of a line, its cursor moved down to `item`, then `key`.
  int32_t Pick(int32_t line, int32_t item, int key) {
    CardInfoMenuCursor() = line;
    std::unique_ptr<CCustomizeMenuBase> editor = CreateCustomizeMenu(kMenuPlayerInfo, *data_);
    editor->Init();
    for (int32_t i = 0; i < item; ++i) {
      InfoKeys({kInfoDown});
      editor->Update();
      InfoKeys({});
      editor->Update();
    }
    editor->Draw(0xFFFFFFFFu, 4);  // the card shows the item under the cursor
    InfoKeys({key});
    const int32_t r = editor->Update();
    InfoKeys({});
    return r;
  }
  int32_t LastSound() const {
    const std::vector<int32_t> s = log_->Elements(audio::SoundCall::kStartAtOnce);
    return s.empty() ? -1 : s.back();
  }
  std::unique_ptr<audio::SoundCallLog> log_;
  // The system data the editor is handed.
  const std::unique_ptr<sd::SysSaveData> data_ = sd::NewRecord();
};

TEST_F(PlayerInfoEditor, AnItemAnotherLineShowsIsRefusedAndItsOwnLineKeepsIt) {
  sd::SetCardInfoKind(*data_, 0, 3);
  sd::SetCardInfoKind(*data_, 1, 5);
  sd::SetCardInfoKind(*data_, 2, 6);
  sd::ClearSavePending();
  EXPECT_EQ(Pick(2, 5, kInfoDecide), kMenuStay);
  EXPECT_EQ(LastSound(), kSeCancel);
  EXPECT_EQ(sd::CardInfoKind(*data_, 2), 6);
  EXPECT_EQ(sd::SavePending(), 0) << "the card previews change nothing to save";
  EXPECT_EQ(Pick(0, 3, kInfoDecide), kMenuCardInfo);
  EXPECT_EQ(Pick(2, 7, kInfoDecide), kMenuCardInfo);
  EXPECT_EQ(sd::CardInfoKind(*data_, 2), 7);
  EXPECT_EQ(PlayerRecord_GetCounter(PlayerResult_GetLocal(), kCounterInfoKinds + 2), 7);
  EXPECT_EQ(sd::SavePending(), 1);
  EXPECT_EQ(LastSound(), kSeDecide);
}

TEST_F(PlayerInfoEditor, NothingMayStandOnEveryLineAndCancelKeepsTheLine) {
  for (int32_t line = 0; line < 3; ++line) EXPECT_EQ(Pick(line, 0, kInfoDecide), kMenuCardInfo) << line;
  for (int32_t line = 0; line < 3; ++line) EXPECT_EQ(sd::CardInfoKind(*data_, line), 0);
  EXPECT_EQ(Pick(1, 4, kInfoCancel), kMenuCardInfo);
  EXPECT_EQ(sd::CardInfoKind(*data_, 1), 0);
  EXPECT_EQ(LastSound(), kSeCancel);
}

// The editor's long list repeats a held direction as the title picker's
// does (every fourth frame after 20 frames, every second after a further
// 60), and the other menus get the usual repeat (every fourth frame) back
// once it closes.
TEST_F(PlayerInfoEditor, AHeldDirectionScrollsTheLongListFastAndTheRepeatIsPutBack) {
  std::vector<CustomizeInfoItem> items(200);
  for (size_t i = 0; i < items.size(); ++i) items[i].name = "item " + std::to_string(i);
  CustomizeInfoItems_Set(items);
  CardInfoMenuCursor() = 0;
  {
    std::unique_ptr<CCustomizeMenuBase> editor = CreateCustomizeMenu(kMenuPlayerInfo, *data_);
    editor->Init();
    for (int32_t f = 0; f < 120; ++f) {
      InfoKeys({kInfoDown});
      editor->Update();
    }
    InfoKeys({});
    int32_t moves = 0;
    for (const int32_t s : log_->Elements(audio::SoundCall::kStartAtOnce)) moves += s == kSeMove ? 1 : 0;
    // Down held for 120 frames: a press, 15 repeats up to frame 80, then
    // 20; the usual repeat gives 1 + 25.
    EXPECT_GE(moves, 34) << "a long hold repeats every second frame";
  }
  // The editor gone, the same hold repeats as usual again.
  WordListCursor probe;
  int32_t moves = 0;
  for (int32_t f = 0; f < 120; ++f) {
    InfoKeys({kInfoDown});
    input::CPadSnapshot snap;
    snap.ReadAllPads();
    if (StepWordList(&probe, 200, input::DirByte(snap.dir, 1), input::DirByte(snap.dir, 0), false, false)) ++moves;
  }
  InfoKeys({});
  EXPECT_LE(moves, 27) << "the usual repeat once the editor is gone";
}

}  // namespace
