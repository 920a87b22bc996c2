/*
 * Checks the on-screen text entry by feeding it made-up keyboard and pad frames and comparing its
 * text, cursor and outcome. The usual path is an optional SetInitialText, then Open, then one Step
 * per frame until Step returns false, after which the result is read. Most tests build frames with
 * a helper instead of a real device, while the last goes through Update and the shared keyboard
 * device. The storefront dialog tests queue a dismissal on the client and run its callbacks before
 * the next Step, which reports the end of the entry.
 */
#include "text_entry/ime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_devices.h"
#include "storefront/peer_backends.h"

namespace {

using text_entry::CIme;
using text_entry::ImeFrame;

// Indices into a frame's key array; letters and digits use their character codes, capitals for
// letters. Both Shift codes are used below, since either one has to capitalise or shift a key.
constexpr int32_t kBack = 0x08, kReturn = 0x0D, kShift = 0x10, kEscape = 0x1B, kLeft = 0x25, kRight = 0x27,
                  kDelete = 0x2E, kLeftShift = 0xA0;

// A backend whose gamepad dialog opens and hands back the text a test set.
class DialogBackend final : public storefront::PeerOnlyBackend {
 public:
  bool Init(const storefront::Config&, storefront::Client&) override { return true; }
  void Shutdown() override {}
  uint64_t UserId() const override { return 1; }
  uint32_t ServerRealTime() const override { return 0; }
  bool ShowGamepadTextInput(int32_t, int32_t, const std::string&, uint32_t max_chars,
                            const std::string& existing) override {
    // Keeps what the entry asked for, so a test can check the limit and the starting text that
    // reached the dialog.
    asked_max = max_chars;
    asked_text = existing;
    return shows;
  }
  std::string EnteredGamepadText() override { return entered; }
  bool shows = true;
  uint32_t asked_max = 0;
  std::string asked_text;
  std::string entered;
};

// The entry is built from the client, so the client has to be declared first: members are
// initialised in declaration order and destroyed in reverse, which also lets the entry go before
// its client.
struct Entry {
  Entry() : client(storefront::MakeOfflineBackend()), ime(client) { client.Init({}); }
  storefront::Client client;
  CIme ime;
};

// A frame with these keys pushed (and held), and these only held.
ImeFrame Keys(std::vector<int32_t> pushed, std::vector<int32_t> held = {}, int32_t type = 4) {
  ImeFrame f;
  // A pushed key gets 5, which includes the 4 of a held one. The held list is written last, so a
  // key named in both lists ends up as 4, held without a fresh push.
  for (int32_t k : pushed) f.keys[k] = 5;
  for (int32_t k : held) f.keys[k] = 4;
  f.keyboard_type = type;
  return f;
}

TEST(TextEntry, ShiftTypesCapitalsAndBackspaceTakesTheCharacterBeforeTheCursor) {
  Entry e;
  ASSERT_TRUE(e.ime.Open());
  EXPECT_FALSE(e.ime.Open()) << "one entry at a time";
  EXPECT_TRUE(e.ime.Step(Keys({'R'}, {kLeftShift})));
  // The empty frame after each letter lets go of the key, making the two O's separate presses.
  // Without Shift the capital key codes type small letters, hence "Roomx" after the shifted R.
  for (int32_t k : {'O', 'O', 'M', 'X'}) {
    EXPECT_TRUE(e.ime.Step(Keys({k})));
    EXPECT_TRUE(e.ime.Step(Keys({})));
  }
  EXPECT_EQ(e.ime.Text(), "Roomx");
  EXPECT_TRUE(e.ime.Step(Keys({kBack})));
  EXPECT_TRUE(e.ime.Step(Keys({})));
  EXPECT_TRUE(e.ime.Step(Keys({0xBD}, {kShift})));  // the minus key with Shift: an underscore
  EXPECT_TRUE(e.ime.Step(Keys({'1'})));
  EXPECT_EQ(e.ime.Text(), "Room_1");
  EXPECT_EQ(e.ime.GetCursor(), 6);
  EXPECT_FALSE(e.ime.Step(Keys({kReturn}))) << "Return ends the entry";
  EXPECT_FALSE(e.ime.IsActive());
  EXPECT_EQ(e.ime.GetResult(), CIme::kConfirmed);
  char out[17];
  ASSERT_TRUE(e.ime.GetResultText(out, sizeof out));
  EXPECT_STREQ(out, "Room_1");
  // "Room_1" is six bytes and needs a seventh for the terminator, so a buffer of six is refused
  // rather than given a shortened text.
  EXPECT_FALSE(e.ime.GetResultText(out, 6)) << "no room for the terminator";
  EXPECT_FALSE(e.ime.Step(Keys({'A'}))) << "no entry runs";
}

TEST(TextEntry, HeldDeleteKeysRepeatOnTheFirstFrameThenEveryFourthAfterTheTwentieth) {
  for (const int32_t key : {kBack, kDelete}) {
    Entry e;
    e.ime.SetInitialText("abcdefghijklmnop");
    ASSERT_TRUE(e.ime.Open());
    if (key == kDelete) {
      // Forward delete takes the character at the cursor: start at the front.
      while (e.ime.GetCursor() != 0) e.ime.Step(Keys({}, {kLeft}));
      // Lets go of Left so that the measured run below starts with only the delete key down.
      e.ime.Step(Keys({}));
    }
    std::vector<int> deleted_on;
    size_t length = e.ime.Text().size();
    for (int frame = 1; frame <= 40; ++frame) {
      // The key is in the held list on frame 1 as well, so all forty frames carry 4 and the
      // deletion on frame 1 has to come from the held state alone.
      e.ime.Step(Keys(frame == 1 ? std::vector<int32_t>{key} : std::vector<int32_t>{}, {key}));
      if (e.ime.Text().size() != length) deleted_on.push_back(frame);
      length = e.ime.Text().size();
    }
    // The first repeat comes 24 frames after the first deletion, then one every four; the next
    // would fall on frame 41, past the loop. Five deletions leave 11 of the 16 letters, the first
    // 11 for Backspace and the last 11 for Delete.
    EXPECT_EQ(deleted_on, (std::vector<int>{1, 25, 29, 33, 37})) << "key " << key;
    EXPECT_EQ(e.ime.Text(), key == kBack ? "abcdefghijk" : "fghijklmnop");
    // Let go and hold again: the count starts afresh.
    e.ime.Step(Keys({}));
    // Eleven letters become ten on the very first frame, with no wait for the repeat delay.
    e.ime.Step(Keys({key}));
    EXPECT_EQ(e.ime.Text().size(), 10u);
  }
}

TEST(TextEntry, TheTextHoldsSixteenBytesAndAPairTakesTwo) {
  Entry e;
  e.ime.SetInitialText(std::string(15, 'a'));
  ASSERT_TRUE(e.ime.Open());
  e.ime.Step(Keys({'B'}));
  EXPECT_EQ(e.ime.Text(), std::string(15, 'a') + "b") << "the 16th is taken";
  e.ime.Step(Keys({}));
  e.ime.Step(Keys({'C'}));
  EXPECT_EQ(e.ime.Text().size(), 16u) << "the 17th is not";

  Entry pairs;
  std::string eight;
  // Each turn adds one two-byte character, so eight turns give exactly 16 bytes and even a
  // single-byte letter no longer fits.
  for (int i = 0; i < 8; ++i) eight += "\x82\xA0";
  pairs.ime.SetInitialText(eight);
  ASSERT_TRUE(pairs.ime.Open());
  pairs.ime.Step(Keys({'A'}));
  EXPECT_EQ(pairs.ime.Text(), eight) << "eight double-byte characters fill the sixteen bytes";
  ASSERT_FALSE(pairs.ime.Step(Keys({kReturn})));
  char out[CIme::kDefaultMaxChars + 1];
  EXPECT_TRUE(pairs.ime.GetResultText(out, sizeof out)) << "the result fits the owner's 17 bytes";
}

TEST(TextEntry, TheCursorAndTheDeleteKeysStepOverDoubleByteCharactersWhole) {
  Entry e;
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it. The bytes are a at 0, the pair at 1 and 2, and b at 3, so the cursor, a byte
  // offset, opens at 4.
  e.ime.SetInitialText("a\x82\xA0" "b");
  ASSERT_TRUE(e.ime.Open());
  EXPECT_EQ(e.ime.GetCursor(), 4);
  e.ime.Step(Keys({kLeft}, {kLeft}));
  EXPECT_EQ(e.ime.GetCursor(), 3);
  // Empty frames between the steps release the key, so each later hold acts on its own first frame
  // instead of counting on from the last one.
  e.ime.Step(Keys({}));
  e.ime.Step(Keys({kLeft}, {kLeft}));
  EXPECT_EQ(e.ime.GetCursor(), 1) << "over the pair";
  e.ime.Step(Keys({}));
  e.ime.Step(Keys({kRight}, {kRight}));
  EXPECT_EQ(e.ime.GetCursor(), 3);
  e.ime.Step(Keys({}));
  // With the cursor at 3, Backspace removes bytes 1 and 2 together and leaves the cursor at 1,
  // between a and b. Delete then takes the b in front of it.
  e.ime.Step(Keys({kBack}, {kBack}));
  EXPECT_EQ(e.ime.Text(), "ab");
  EXPECT_EQ(e.ime.GetCursor(), 1);
  e.ime.Step(Keys({}));
  e.ime.Step(Keys({kDelete}, {kDelete}));
  EXPECT_EQ(e.ime.Text(), "a");
  // A frame that deletes neither moves nor types.
  e.ime.Step(Keys({}));
  // The text is "a" with the cursor at 1. Backspace removes it, and the Q pushed in the same frame
  // is not added.
  e.ime.Step(Keys({kBack, 'Q', kLeft}, {kBack, kLeft}));
  EXPECT_EQ(e.ime.Text(), "");
  EXPECT_EQ(e.ime.GetCursor(), 0);
  e.ime.Step(Keys({}));
  e.ime.Step(Keys({kBack}, {kBack}));
  EXPECT_EQ(e.ime.Text(), "") << "nothing to delete";

  // Half a pair at the end of a stored text is not kept.
  Entry cut;
  // The last byte is the first half of a pair with nothing after it, so opening keeps only the two
  // bytes before it.
  cut.ime.SetInitialText("ab\x82");
  ASSERT_TRUE(cut.ime.Open());
  EXPECT_EQ(cut.ime.Text(), "ab");
}

TEST(TextEntry, SymbolKeysFollowTheLayoutAndShift) {
  // One key can type different characters by keyboard type and Shift: '2' with Shift gives @ for
  // type 4 but a double quote for type 7, while 0x65 gives 5 in both of its rows.
  struct Case {
    int32_t key;
    bool shift;
    int32_t type;
    const char* typed;
  } cases[] = {
      {'2', true, 4, "@"},      {'2', true, 7, "\""},     {'2', false, 4, "2"},     {0xBA, false, 4, ";"},
      {0xBA, false, 7, ":"},    {0xBA, true, 7, "*"},     {0xC0, false, 7, "@"},    {0xC0, true, 4, "~"},
      {0xE2, true, 7, "_"},     {0xE2, false, 4, ""},     {0x65, false, 4, "5"},    {0x65, true, 7, "5"},
      {0x6A, false, 4, "*"},    {0x6A, true, 4, ""},      {'0', true, 7, "0"},      {'0', true, 4, ")"},
      {0x20, true, 4, " "},     {0xDE, true, 7, "~"},     {0xDE, false, 4, "'"},    {'7', true, 7, "'"},
  };
  for (const Case& c : cases) {
    // A new entry for each case keeps text and key state from carrying over.
    Entry e;
    ASSERT_TRUE(e.ime.Open());
    e.ime.Step(Keys({c.key}, c.shift ? std::vector<int32_t>{kShift} : std::vector<int32_t>{}, c.type));
    EXPECT_EQ(e.ime.Text(), c.typed) << "key " << c.key << " shift " << c.shift << " type " << c.type;
  }
}

TEST(TextEntry, EnterConfirmsAnEmptyTextAndEscapeCancels) {
  Entry e;
  ASSERT_TRUE(e.ime.Open());
  EXPECT_FALSE(e.ime.Step(Keys({kReturn})));
  EXPECT_EQ(e.ime.GetResult(), CIme::kConfirmed);
  char out[1];
  // One byte is enough here, as an empty text needs only its terminator.
  EXPECT_TRUE(e.ime.GetResultText(out, 1));
  EXPECT_STREQ(out, "");

  // The same object is used again: once an entry has ended, a new starting text and Open begin the
  // next one.
  e.ime.SetInitialText("old");
  ASSERT_TRUE(e.ime.Open());
  e.ime.Step(Keys({'N'}));
  EXPECT_FALSE(e.ime.Step(Keys({kEscape})));
  EXPECT_EQ(e.ime.GetResult(), CIme::kCancelled);
  char buffer[17];
  EXPECT_FALSE(e.ime.GetResultText(buffer, sizeof buffer)) << "a cancelled entry has no result";
}

TEST(TextEntry, ThePadsDecideFinishesUnlessItsKeyboardKeyWasTheOnePushed) {
  Entry e;
  ASSERT_TRUE(e.ime.Open());
  ImeFrame z = Keys({'Z'});
  z.pad_decide = true;  // Z is the keyboard's decide key: the pad sees it too
  // The pad's decide is ignored only because this key is also pushed in the frame, so Z is typed.
  // The later frame names the same key but has no key pushed, and there the decide ends the entry.
  z.decide_key = 'Z';
  EXPECT_TRUE(e.ime.Step(z));
  EXPECT_EQ(e.ime.Text(), "z");
  ImeFrame x = Keys({'X'});
  x.pad_cancel = true;
  x.cancel_key = 'X';
  EXPECT_TRUE(e.ime.Step(x));
  EXPECT_EQ(e.ime.Text(), "zx");
  ImeFrame button;
  button.pad_decide = true;
  button.decide_key = 'Z';
  EXPECT_FALSE(e.ime.Step(button)) << "the pad's own button finishes it";
  EXPECT_EQ(e.ime.ResultText(), "zx");

  ASSERT_TRUE(e.ime.Open());
  ImeFrame cancel;
  cancel.pad_cancel = true;
  EXPECT_FALSE(e.ime.Step(cancel));
  EXPECT_EQ(e.ime.GetResult(), CIme::kCancelled);
}

TEST(TextEntry, TheStorefrontsGamepadDialogIsNotShownAndItsLateDismissalChangesNothing) {
  Entry e;
  e.ime.SetInitialText("mine");
  ASSERT_TRUE(e.ime.Open());
  EXPECT_FALSE(e.ime.OpenGamepadTextInput()) << "no backend here shows the store's dialog";
  EXPECT_FALSE(e.ime.DialogOpen());
  storefront::CallbackData dismissed;
  dismissed.id = storefront::kGamepadTextInputDismissed;
  dismissed.value = 0;
  // Queue only stores the dismissal; RunCallbacks delivers it, so the Step after it is the first
  // that could react.
  e.client.Queue(dismissed);
  e.client.RunCallbacks();
  EXPECT_TRUE(e.ime.Step(Keys({}))) << "a dismissal of a dialog that never opened is ignored";
  EXPECT_EQ(e.ime.Text(), "mine");
}

TEST(TextEntry, ADialogThatWasShownHandsItsTextBackOrCancels) {
  for (const bool submitted : {true, false}) {
    auto backend = std::make_unique<DialogBackend>();
    // The client takes over the backend, so this plain pointer is kept to set the dialog's answer
    // and read what was asked. It must not be used once the client is gone.
    DialogBackend* dialog = backend.get();
    storefront::Client client(std::move(backend));
    ASSERT_TRUE(client.Init({}));
    CIme ime(client);
    ime.SetInitialText("old");
    ASSERT_TRUE(ime.Open());
    ASSERT_TRUE(ime.OpenGamepadTextInput());
    EXPECT_EQ(dialog->asked_max, 16u);
    EXPECT_EQ(dialog->asked_text, "old");
    dialog->entered = std::string(300, 'n');  // more than the entry holds
    storefront::CallbackData d;
    d.id = storefront::kGamepadTextInputDismissed;
    d.value = submitted ? 1 : 0;
    client.Queue(d);
    client.RunCallbacks();
    EXPECT_FALSE(ime.DialogOpen());
    EXPECT_FALSE(ime.Step(Keys({})));
    // An overlong text does not turn a submit into a cancel: the entry is still confirmed, but
    // with the old text.
    EXPECT_EQ(ime.GetResult(), submitted ? CIme::kConfirmed : CIme::kCancelled);
    EXPECT_EQ(ime.Text(), "old") << "a text longer than 256 bytes is not taken";

    dialog->entered = "Room 7";
    // Opening again without a new starting text shows that "old" outlives the first entry, since
    // the cancelled case still reads it back below.
    ASSERT_TRUE(ime.Open());
    ASSERT_TRUE(ime.OpenGamepadTextInput());
    client.Queue(d);
    client.RunCallbacks();
    EXPECT_FALSE(ime.Step(Keys({})));
    EXPECT_EQ(ime.ResultText(), submitted ? "Room 7" : "old");
  }
}

// Update reads the frame's keyboard as the platform layer keeps it.
TEST(TextEntry, UpdateReadsTheKeyboardDevice) {
  vrk::InputDeviceManager::Instance().CreateKeyboard();
  vrk::KeyboardDevice* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard();
  ASSERT_NE(keyboard, nullptr);
  auto feed = [&](std::vector<int32_t> down) {
    uint8_t bytes[256] = {};
    // 0x80 marks a key as down. Only the state is given, so a fresh press has to be told from a
    // held key by comparing successive feeds.
    for (int32_t k : down) bytes[k] = 0x80;
    keyboard->SetState(1, bytes);
  };
  Entry e;
  ASSERT_TRUE(e.ime.Open());
  feed({kLeftShift, 'K'});
  EXPECT_TRUE(e.ime.Update());
  feed({});
  EXPECT_TRUE(e.ime.Update());
  feed({'O'});
  EXPECT_TRUE(e.ime.Update());
  feed({'O'});
  EXPECT_TRUE(e.ime.Update()) << "a key held down types once";
  feed({kReturn});
  EXPECT_FALSE(e.ime.Update());
  EXPECT_EQ(e.ime.ResultText(), "Ko");
  // The keyboard belongs to a shared manager, so Return is released here rather than left down for
  // whatever uses the device next.
  feed({});
}

}  // namespace
