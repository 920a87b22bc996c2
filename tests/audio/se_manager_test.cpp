/*
 * Checks the sound effect manager from list script to rendered sound. Building a list creates
 * elements with their buffers, Play queues a request, and UpdateSoundRequests, run once a frame,
 * settles the queue by category and priority, starts the winners and advances fades. PlayNormal
 * and StartElement skip that queue. The rollback tests add records of past requests, so that
 * frames simulated again neither repeat a sound nor leave a wrong one playing. The last tests
 * cover the mix with music, the element facts that must not depend on a device, and the option
 * volumes. The manager, the device and the volumes are shared by the process, so each fixture
 * resets them.
 */
#include <cstring>
#include <fstream>

#include "audio/battle_sound_volume.h"
#include "audio/bgm_player.h"
#include "audio/player_se_list.h"
#include "audio/stream_buffer.h"
#include "audio_fixture.h"

using namespace audio;

namespace {

using audio_test::RenderMono;
using audio_test::TonePower;
using sound_tools::Tone;
using sound_tools::Wave;

class SeTest : public audio_test::SoundTest {
 protected:
  void SetUp() override {
    // Must run first: it empties the scratch folder and sets the data root that the tone files
    // below are written to.
    SoundTest::SetUp();
    // One frequency per file lets a test tell by tone power which element is sounding.
    for (int f : {300, 500, 700, 900, 1100})
      Write("se/t" + std::to_string(f) + ".wav", sound_tools::WaveImage(Tone(Wave::kSine, f, 1.0, 44100, 1, 0.5), 1, 44100));
    // Pairs of volume type and volume. At 10000 for both types an element's volume is exactly what
    // its list gives it.
    const int32_t full[2][2] = {{0, 10000}, {1, 10000}};
    SoundEffectManager().SetSeVolumeTypeVolumes(full, 2);
  }
  void TearDown() override {
    // The lists go while the device still exists, because their elements hold buffers it created.
    SoundEffectManager().DeleteAllLists();
    SoundEffectManager().rollback_matching = 0;
    SeRollback() = SeRollbackState();
    SoundTest::TearDown();
  }
  // Loading takes two steps: the script is parsed and parked under the name, then the parked list
  // is given its files and replaces an older list of that name. Either step may fail.
  bool Build(const std::string& name, const std::string& script) {
    if (!RunSeListScript(script.data(), script.size(), name)) return false;
    return SoundEffectManager().LoadPendingList(name);
  }
  // Gives null for a number the list leaves empty.
  CSoundEffect_Element* E(const std::string& list, int i) { return SoundEffectManager().GetElement(list, i); }
};

// Five elements of one category with the given priorities and checks.
std::string CategoryList(const std::vector<std::pair<int, int>>& prio_check, int type = 0) {
  std::string s = "SeList_Table <- { Path = [\"se/\"], Status = [\n";
  const int freqs[] = {300, 500, 700, 900, 1100};
  // Element i plays the i-th tone, so a list can have at most five entries.
  for (size_t i = 0; i < prio_check.size(); ++i)
    s += "{ file = \"t" + std::to_string(freqs[i]) + "\", category = 1, type = " + std::to_string(type) +
         ", prio = " + std::to_string(prio_check[i].first) + ", check = " + std::to_string(prio_check[i].second) + " },\n";
  return s + "] }";
}

TEST_F(SeTest, ListBuildingFollowsTheScript) {
  ASSERT_TRUE(Build("l", "SeList_Table <- { Volume = 5000, Path = [\"se/\"], Status = [\n"
                         "null, { file = \"x\", cs_load_skip = 1 }, { type = 1 }, null, null,\n"
                         "{ file = \"t300\", volume = 3333 }, { file = \"t500\", path = 9 } ] }"));
  CSEff_ElementList* list = SoundEffectManager().FindList("l");
  ASSERT_TRUE(list);
  // Entries without a sound stay as empty places, so an element's index remains the number the
  // script gave it. Only two of the seven become elements.
  EXPECT_EQ(list->elements.size(), 7u);
  EXPECT_EQ(list->element_count, 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(E("l", i), nullptr) << i;
  ASSERT_TRUE(E("l", 5));
  // The element's volume is scaled by the list's: 3333 * 5000 / 10000 = 1666, truncated.
  EXPECT_EQ(E("l", 5)->volume, 1666);
  EXPECT_NE(E("l", 5)->buffer, nullptr);
  EXPECT_EQ(E("l", 5)->element_index, 5);
  // "path" beyond the folders: the bare name, which does not exist here.
  ASSERT_TRUE(E("l", 6));
  // An element whose file cannot be found still exists, only without a buffer. Its volume is the
  // default 10000 halved by the list.
  EXPECT_EQ(E("l", 6)->buffer, nullptr);
  EXPECT_EQ(E("l", 6)->volume, 5000);
}

TEST_F(SeTest, RebuildingAListPutsItLast) {
  ASSERT_TRUE(Build("normal_se", CategoryList({{0, 0}})));
  ASSERT_TRUE(Build("other", CategoryList({{0, 0}})));
  // The old "normal_se" is removed and the new one appended, so "other" moves down to index 0 and
  // the stored indices must follow.
  ASSERT_TRUE(Build("normal_se", CategoryList({{0, 0}, {1, 0}})));
  auto& m = SoundEffectManager();
  ASSERT_EQ(m.ListCount(), 2);
  EXPECT_EQ(m.lists[0]->name, "other");
  EXPECT_EQ(m.lists[0]->list_index, 0);
  EXPECT_EQ(m.lists[1]->name, "normal_se");
  EXPECT_EQ(m.lists[1]->list_index, 1);
  // A script that does not load keeps the old list.
  EXPECT_FALSE(RunSeListScript("oops(", 5, "normal_se"));
  // Still the two elements of the rebuild: the failed script replaced nothing.
  EXPECT_EQ(m.FindList("normal_se")->elements.size(), 2u);
}

TEST_F(SeTest, SameFrameRequestsCompeteByPriority) {
  // Requests are compared in the order they were made, and only one of the category may start. A
  // higher priority wins from either side. On a tie the later one wins, unless the earlier has
  // check 1, the later has check 2, or the priority is negative. A later request with -30000
  // replaces even priority 50, while a later -5 does not displace it.
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> prio_check;
    std::vector<int> requests;
    std::vector<bool> playing;
  } cases[] = {
      {"5 then 10", {{5, 0}, {10, 0}}, {0, 1}, {false, true}},
      {"10 then 5", {{5, 0}, {10, 0}}, {1, 0}, {false, true}},
      {"equal: the later wins", {{5, 0}, {5, 0}}, {0, 1}, {false, true}},
      {"equal: earlier check 1 holds", {{5, 1}, {5, 0}}, {0, 1}, {true, false}},
      {"equal: later check 2 yields", {{5, 0}, {5, 2}}, {0, 1}, {true, false}},
      {"no priority replaces", {{50, 0}, {-30000, 0}}, {0, 1}, {false, true}},
      {"negative under no priority", {{-30000, 0}, {-5, 0}}, {0, 1}, {true, false}},
      {"negative equal refused", {{-5, 0}, {-5, 0}}, {0, 1}, {true, false}},
  };
  for (const auto& c : cases) {
    // Every case rebuilds the same name, which replaces the list of the case before.
    ASSERT_TRUE(Build("c", CategoryList(c.prio_check)));
    auto& m = SoundEffectManager();
    // Play only queues. The contest takes place in the update, which also empties the queue.
    for (int r : c.requests) m.Play("c", r, nullptr);
    m.UpdateSoundRequests();
    EXPECT_EQ(m.QueuedCount(), 0u);
    for (size_t i = 0; i < c.playing.size(); ++i) EXPECT_EQ(E("c", static_cast<int>(i))->IsPlaying(), c.playing[i]) << c.name << " " << i;
    // A sound left playing would compete with the next case.
    m.StopAll();
  }
}

TEST_F(SeTest, PlayingSoundsAreCutOnlyByEnoughPriority) {
  // All four share a category. Each request gets its own update, so it meets a sound that is
  // already playing and not another request.
  ASSERT_TRUE(Build("c", CategoryList({{10, 0}, {5, 0}, {10, 0}, {-30000, 0}})));
  auto& m = SoundEffectManager();
  m.Play("c", 0, nullptr);
  m.UpdateSoundRequests();
  ASSERT_TRUE(E("c", 0)->IsPlaying());
  m.Play("c", 1, nullptr);  // 5 does not cut 10
  m.UpdateSoundRequests();
  EXPECT_TRUE(E("c", 0)->IsPlaying());
  EXPECT_FALSE(E("c", 1)->IsPlaying());
  m.Play("c", 2, nullptr);  // 10 cuts 10
  m.UpdateSoundRequests();
  EXPECT_FALSE(E("c", 0)->IsPlaying());
  EXPECT_TRUE(E("c", 2)->IsPlaying());
  m.Play("c", 3, nullptr);  // no priority always cuts
  m.UpdateSoundRequests();
  EXPECT_FALSE(E("c", 2)->IsPlaying());
  EXPECT_TRUE(E("c", 3)->IsPlaying());
}

TEST_F(SeTest, UncategorisedSoundsNeverCompete) {
  // No category is given, so both elements have the default -1, which forms no group.
  ASSERT_TRUE(Build("u", "SeList_Table <- { Path = [\"se/\"], Status = [ { file = \"t300\", prio = 1 },"
                         " { file = \"t500\", prio = 99 } ] }"));
  auto& m = SoundEffectManager();
  // The stronger one is asked for first. If the two did compete, the priority 1 request would be
  // refused.
  m.Play("u", 1, nullptr);
  m.Play("u", 0, nullptr);
  m.UpdateSoundRequests();
  EXPECT_TRUE(E("u", 0)->IsPlaying());
  EXPECT_TRUE(E("u", 1)->IsPlaying());
}

TEST_F(SeTest, MutedEffectsStartOnlyNomuteElements) {
  ASSERT_TRUE(Build("m", "SeList_Table <- { Path = [\"se/\"], Status = [ { file = \"t300\" },"
                         " { file = \"t500\", nomute = 1 } ] }"));
  auto& m = SoundEffectManager();
  SetSoundAttractFlag(1);
  SetSoundInAttractSetting(0);
  const int32_t pairs[2][2] = {{0, 10000}, {1, 10000}};
  // Muting is worked out when the volumes are applied, so this call has to follow each change of
  // the attract settings.
  m.SetSeVolumeTypeVolumes(pairs, 2);
  EXPECT_EQ(m.effects_muted, 1);
  m.Play("m", 0, nullptr);
  m.Play("m", 1, nullptr);
  m.UpdateSoundRequests();
  EXPECT_FALSE(E("m", 0)->IsPlaying());
  EXPECT_TRUE(E("m", 1)->IsPlaying());
  SetSoundAttractFlag(0);
  m.SetSeVolumeTypeVolumes(pairs, 2);
  EXPECT_EQ(m.effects_muted, 0);
  // The unmuted element has to sound, or the stop below would have nothing to count.
  m.Play("m", 0, nullptr);
  m.UpdateSoundRequests();
  // Stopping the whole list leaves the nomute element sounding.
  EXPECT_EQ(m.StopEffect(0, -1, 0), 1);
  EXPECT_FALSE(E("m", 0)->IsPlaying());
  EXPECT_TRUE(E("m", 1)->IsPlaying());
}

// A battle script's stop: by number in one list or in every list, or the
// first playing element of a category unless its priority is above 0.
TEST_F(SeTest, ScriptStopsByNumberOrCategory) {
  ASSERT_TRUE(Build("normal_se", CategoryList({{0, 0}, {0, 0}})));
  ASSERT_TRUE(Build("1", CategoryList({{5, 0}})));
  auto& m = SoundEffectManager();
  // Starts the elements directly. Through the queue the two of "normal_se" share a category and
  // only one would be left playing.
  const auto start_all = [&] {
    for (CSoundEffect_Element* e : {E("normal_se", 0), E("normal_se", 1), E("1", 0)}) m.StartElement(e);
  };
  start_all();
  // Every element of every list (type -2, num -1, no category).
  EXPECT_EQ(StopSeForScript("", -1, -2, 0), 3);
  for (CSoundEffect_Element* e : {E("normal_se", 0), E("normal_se", 1), E("1", 0)}) EXPECT_FALSE(e->IsPlaying());
  start_all();
  // Category 1 in each list: the first of "normal_se"; the priority-5 one stays.
  EXPECT_EQ(StopSeForScript("", -1, 1, 0), 1);
  EXPECT_FALSE(E("normal_se", 0)->IsPlaying());
  EXPECT_TRUE(E("normal_se", 1)->IsPlaying());
  EXPECT_TRUE(E("1", 0)->IsPlaying());
  // One element of one list, fading out.
  EXPECT_EQ(StopSeForScript("normal_se", 1, -2, 30), 1);
  // A stop with a fade only notes its length. The sound goes on until updates have run the fade
  // down, and none has run here.
  EXPECT_EQ(E("normal_se", 1)->fade_total, 30);
  EXPECT_TRUE(E("normal_se", 1)->IsPlaying());
  // A list that does not exist stops nothing, not every list.
  EXPECT_EQ(StopSeForScript("7", -1, -2, 0), 0);
  EXPECT_TRUE(E("1", 0)->IsPlaying());
}

// The fighters' banks are the lists named by the slot numbers 0 to 11;
// releasing them leaves the system's own lists.
TEST_F(SeTest, ReleasingTheFightersBanksKeepsTheSystemLists) {
  auto& m = SoundEffectManager();
  // "11" is the last fighter slot and "12" the first name past it, so both sides of the limit are
  // tested.
  for (const char* name : {"0", "5", "11", "12", "normal_se"}) ASSERT_TRUE(Build(name, CategoryList({{0, 0}})));
  // Leaves a request waiting for a bank that is about to go.
  ASSERT_TRUE(m.Play("5", 0, nullptr));
  ReleaseCharaSoundBanks();
  EXPECT_EQ(m.QueuedCount(), 0u) << "no play of a removed bank waits";
  for (const char* gone : {"0", "5", "11"}) EXPECT_EQ(m.FindList(gone), nullptr) << gone;
  EXPECT_NE(m.FindList("12"), nullptr) << "not a fighter slot";
  EXPECT_NE(m.FindList("normal_se"), nullptr);
}

TEST_F(SeTest, RequestsOfARemovedListAreDropped) {
  auto& m = SoundEffectManager();
  ASSERT_TRUE(Build("a", CategoryList({{0, 0}})));
  ASSERT_TRUE(Build("b", CategoryList({{0, 0}, {0, 0}})));
  ASSERT_TRUE(m.Play("a", 0, nullptr));
  ASSERT_TRUE(m.Play("b", 1, nullptr));
  // Kept to show that removing "a" leaves this element where it is in memory and changes only its
  // list's index.
  CSoundEffect_Element* b1 = E("b", 1);
  m.RemoveList("a");
  // The queued request of "a" no longer points at anything; "b" moved to 0.
  ASSERT_EQ(m.QueuedCount(), 2u);
  // The entry stays in the queue with a null element, so the update has to skip it.
  EXPECT_EQ(m.Queue()[0]->element, nullptr);
  EXPECT_EQ(m.Queue()[1]->element, b1);
  EXPECT_EQ(m.Queue()[1]->list_index, 0);
  // Rebuilding "b" while its request waits: the request is dropped too.
  ASSERT_TRUE(Build("b", CategoryList({{0, 0}, {0, 0}})));
  // The element the request pointed at was destroyed with the old "b". A request is not carried
  // over to the new element of the same number.
  EXPECT_EQ(m.Queue()[1]->element, nullptr);
  m.UpdateSoundRequests();
  EXPECT_FALSE(E("b", 1)->IsPlaying());
  ASSERT_TRUE(m.Play("b", 0, nullptr));
  // Returns how many lists it deleted and clears the queue as well.
  EXPECT_EQ(m.DeleteAllLists(), 1);
  EXPECT_EQ(m.QueuedCount(), 0u);
  m.UpdateSoundRequests();
}

TEST_F(SeTest, FadeOutLowersLinearlyThenStops) {
  ASSERT_TRUE(Build("f", "SeList_Table <- { Path = [\"se/\"], Status = [ { file = \"t300\" } ] }"));
  auto& m = SoundEffectManager();
  m.Play("f", 0, nullptr);
  m.UpdateSoundRequests();
  CSoundEffect_Element* e = E("f", 0);
  ASSERT_TRUE(e->IsPlaying());
  // List 0, element 0, over 30 frames. The return value counts the elements affected.
  EXPECT_EQ(m.StopEffect(0, 0, 30), 1);
  std::vector<int32_t> volumes;
  // Each update is one step of the fade. After step n, counted from 1, the volume is 10000 * (30 -
  // n) / 30: 9666 after the first, 5000 after the fifteenth, 333 after the 29th. The 30th stops
  // the sound.
  for (int frame = 0; frame < 30; ++frame) {
    m.UpdateSoundRequests();
    volumes.push_back(e->buffer->volume);
  }
  EXPECT_EQ(volumes[0], 10000 * 29 / 30);
  EXPECT_EQ(volumes[14], 10000 * 15 / 30);
  EXPECT_EQ(volumes[28], 10000 * 1 / 30);
  EXPECT_FALSE(e->IsPlaying());
  // Cleared at the stop, so the next play does not start in the middle of a fade.
  EXPECT_EQ(e->fade_total, 0);
}

TEST_F(SeTest, VoiceRingElementsOverlap) {
  ASSERT_TRUE(Build("v", "SeList_Table <- { Path = [\"se/\"], Status = [ { file = \"t300\", type = 1 } ] }"));
  auto& m = SoundEffectManager();
  // The ring has 32 voices, so the 33rd play takes slot 0 again and the next free index is 1.
  // Nothing is rendered in between, so time stands still on the loopback device and no tone runs
  // out.
  for (int i = 0; i < 33; ++i) {
    m.Play("v", 0, nullptr);
    m.UpdateSoundRequests();
  }
  CSoundDevice* device = GetSoundDevice();
  EXPECT_EQ(device->next_voice, 1);
  int playing = 0;
  for (const auto& v : device->voices) playing += v && v->IsPlaying();
  EXPECT_EQ(playing, 32);
  // The duplicates carry the element's volume from the options at load.
  EXPECT_EQ(device->voices[5]->attenuation, 0);
}

TEST_F(SeTest, PlayNormalStartsAtOnce) {
  ASSERT_TRUE(Build("normal_se", CategoryList({{0, 0}, {0, 0}})));
  auto& m = SoundEffectManager();
  // Starts the element without waiting for an update, so it can be checked right away.
  EXPECT_TRUE(m.PlayNormal(1));
  EXPECT_TRUE(E("normal_se", 1)->IsPlaying());
  EXPECT_EQ(m.QueuedCount(), 0u);
  EXPECT_FALSE(m.PlayNormal(7));
}

// ---------------------------------------------------------------------------
// Rollback: the glue's calls in order, with a tone per element so that the
// test can tell what sounds.

class SeRollbackTest : public SeTest {
 protected:
  void SetUp() override {
    // The base set-up resets the rollback state, so the session is switched on after it.
    SeTest::SetUp();
    // Elements 0 and 2 play from one buffer of their own, while element 1, of type 1, plays from
    // the voice ring. None has a category, so they never push each other out.
    ASSERT_TRUE(Build("b", "SeList_Table <- { Path = [\"se/\"], Status = ["
                           " { file = \"t300\" }, { file = \"t500\", type = 1 }, { file = \"t700\" } ] }"));
    SeRollback() = {true, 0, 0};
  }
  // A new frame of the real game. Records too old to be rolled back to are dropped as it begins.
  void RealFrame() {
    SeRollback().real_frame += 1;
    SoundEffectManager().DropOldRecords();
  }
  // Goes back a number of frames. Old match marks are cleared before the records from the restored
  // frame on are marked as awaiting a repeat. Matching is switched on last, and from then on Play
  // compares requests with the marked records.
  void LoadState(int frames_back) {
    SeRollback().simulation_frame = SeRollback().real_frame - frames_back;
    SoundEffectManager().ResetRequestRecords();
    SoundEffectManager().MarkRecordsSince(SeRollback().real_frame - frames_back);
    SoundEffectManager().rollback_matching = 1;
  }
  void ResimulatedFrame() { SeRollback().simulation_frame += 1; }
  // Stops the sounds whose marked records found no match. The marks are cleared only after that,
  // since the stop depends on them.
  void EndResimulation() {
    SoundEffectManager().rollback_matching = 0;
    SoundEffectManager().StopRolledBackSounds();
    SoundEffectManager().ResetRequestRecords();
  }
  bool Request(int element, int sound_id) {
    CSePlayParam p;
    p.Init();
    // Only the first part of the key varies, so two requests are told apart by their sound number
    // and frame alone.
    p.key = {sound_id, 0, 0, 12, 3};
    return SoundEffectManager().Play("b", element, &p);
  }
};

TEST_F(SeRollbackTest, ReplayedFrameRepeatsNoSound) {
  RealFrame();
  RealFrame();  // frame 2: the hit sound
  ASSERT_TRUE(Request(0, 77));
  SoundEffectManager().UpdateSoundRequests();
  ASSERT_TRUE(E("b", 0)->IsPlaying());
  // Plays a tenth of a second, so the sound is already under way when the game goes back.
  RenderMono(4410);
  RealFrame();  // frame 3
  // A late input: back to frame 1, re-simulate frames 2 and 3.
  LoadState(2);
  ResimulatedFrame();  // simulating frame 2
  // False means that the request was recognised as a repeat and nothing was queued.
  EXPECT_FALSE(Request(0, 77));
  const CSePlayParam* original = E("b", 0)->records[0].get();
  // The original record takes the match, which is what keeps its sound from being stopped at the
  // end.
  EXPECT_EQ(original->matched_count, 1);
  EXPECT_EQ(original->last_result, 9);
  SoundEffectManager().UpdateSoundRequests();
  ResimulatedFrame();
  EndResimulation();
  EXPECT_TRUE(E("b", 0)->IsPlaying());
  // It kept playing from where it was: no restart at the beginning.
  EXPECT_GT(TonePower(RenderMono(4410), 300, 44100), 0.01);
}

TEST_F(SeRollbackTest, SoundOfAMispredictedFrameIsStopped) {
  RealFrame();
  RealFrame();
  ASSERT_TRUE(Request(2, 5));  // single-buffer element
  ASSERT_TRUE(Request(1, 6));  // voice-ring element
  SoundEffectManager().UpdateSoundRequests();
  ASSERT_TRUE(E("b", 2)->IsPlaying());
  CSoundDevice* device = GetSoundDevice();
  // The sound of a ring element comes from a voice of the device, so its record has to remember
  // which slot it was given.
  const int32_t slot = E("b", 1)->records[0]->voice_slot;
  ASSERT_GE(slot, 0);
  ASSERT_TRUE(device->voices[slot] && device->voices[slot]->IsPlaying());
  RealFrame();
  LoadState(2);
  ResimulatedFrame();  // the corrected frame 2 requests nothing
  SoundEffectManager().UpdateSoundRequests();
  ResimulatedFrame();
  EndResimulation();
  EXPECT_FALSE(E("b", 2)->IsPlaying());
  // The ring slot is emptied, whereas the single-buffer element is only stopped and keeps its
  // buffer.
  EXPECT_FALSE(device->voices[slot]);
  EXPECT_TRUE(E("b", 2)->records.empty() || !E("b", 2)->records[0]);
}

TEST_F(SeRollbackTest, ARecordComparesFrameFirst) {
  RealFrame();
  ASSERT_TRUE(Request(1, 5));
  SoundEffectManager().UpdateSoundRequests();
  RealFrame();
  RealFrame();
  // Back from frame 3 to frame 0. The original request belongs to frame 1.
  LoadState(3);
  ResimulatedFrame();
  ResimulatedFrame();  // frame 2: the same key a frame late plays as new
  EXPECT_TRUE(Request(1, 5));
  bool saw_frame_result = false;
  // 8 is the result left on a record when the frame differs. A full match, as in
  // ReplayedFrameRepeatsNoSound, leaves 9.
  for (const auto& r : E("b", 1)->records) saw_frame_result = saw_frame_result || (r && r->last_result == 8);
  EXPECT_TRUE(saw_frame_result);
  // The request that counted as new is still queued and is discarded here unplayed.
  SoundEffectManager().ClearPlayRequests();
  EndResimulation();
}

TEST_F(SeRollbackTest, RecordsLiveThirtyFrames) {
  RealFrame();
  ASSERT_TRUE(Request(1, 1));
  ASSERT_TRUE(Request(1, 2));
  SoundEffectManager().UpdateSoundRequests();
  auto count = [&] {
    int n = 0;
    // Dropped records may leave null entries behind, so the entries are counted and not the size.
    for (const auto& r : E("b", 1)->records) n += r != nullptr;
    return n;
  };
  EXPECT_EQ(count(), 2);  // a voice-ring element keeps every request
  for (int i = 0; i < 30; ++i) RealFrame();
  EXPECT_EQ(count(), 2);  // frame 1 >= 31 - 30
  // At frame 32 the limit is 32 - 30 = 2, and the records of frame 1 fall below it.
  RealFrame();
  EXPECT_EQ(count(), 0);
}

TEST_F(SeRollbackTest, ARingSlotReusedSinceIsNotStopped) {
  RealFrame();
  ASSERT_TRUE(Request(1, 1));
  SoundEffectManager().UpdateSoundRequests();
  const int32_t slot = E("b", 1)->records[0]->voice_slot;
  // 32 more voices go round the ring; the slot now holds a later sound.
  SeRollback().on = false;
  // With the session off these plays leave no records, so the first record alone still names the
  // slot. After 32 plays the ring is back at it.
  for (int i = 0; i < 32; ++i) {
    SoundEffectManager().Play("b", 1, nullptr);
    SoundEffectManager().UpdateSoundRequests();
  }
  SeRollback().on = true;
  CDSoundBuffer* later = GetSoundDevice()->voices[slot].get();
  ASSERT_TRUE(later && later->IsPlaying());
  RealFrame();
  // Back from frame 2 to frame 0. The request of frame 1 is not repeated, so its sound is due to
  // be stopped, but its slot now belongs to another sound.
  LoadState(2);
  ResimulatedFrame();
  ResimulatedFrame();
  EndResimulation();
  // Both the voice and its playing state must be untouched: a slot number alone does not prove
  // that the sound is the recorded one.
  EXPECT_EQ(GetSoundDevice()->voices[slot].get(), later);
  EXPECT_TRUE(later->IsPlaying());
}

TEST_F(SeRollbackTest, OutsideASessionNothingIsKept) {
  // The default state has no session running, so requests are played without being recorded.
  SeRollback() = SeRollbackState();
  ASSERT_TRUE(Request(0, 1));
  SoundEffectManager().UpdateSoundRequests();
  EXPECT_TRUE(E("b", 0)->records.empty());
  EXPECT_TRUE(E("b", 0)->IsPlaying());
}

// ---------------------------------------------------------------------------

TEST_F(SeTest, HeadlessMixHoldsMusicAndEffect) {
  Write("Bgm/m.ogg", sound_tools::OggVorbisImage(Tone(Wave::kSine, 220, 2.0, 44100, 2, 0.4), 2, 44100, 0.3f));
  // The piece gets number 10 from its section name, the number LoadBgm is given below.
  Write("Bgm/bgm.txt", audio_test::Bytes("[BGM_010]\nFile=m\nIsLoop=1\n"));
  Write("BattleRes/talk/st_bgm/bgm.txt", audio_test::Bytes("; none\n"));
  LoadBgmList();
  ASSERT_TRUE(Build("normal_se", "SeList_Table <- { Path = [\"se/\"], Status = [ { file = \"t1100\" } ] }"));
  ASSERT_TRUE(LoadBgm(10));
  StartBgm();
  std::vector<int16_t> raw;
  std::vector<float> mix;
  // Twenty blocks of 2205 frames, 50 ms each, make one second. The test refills the stream itself
  // before every block, or the music would run dry.
  for (int block = 0; block < 20; ++block) {
    // The effect starts a quarter of a second in, which leaves music alone before it.
    if (block == 5) SoundEffectManager().PlayNormal(0);
    GetBgmStream()->ServiceRefill();
    std::vector<float> part = RenderMono(2205, &raw);
    mix.insert(mix.end(), part.begin(), part.end());
  }
  // Lies beside the folders of the single tests, so clearing one of those does not remove it.
  const std::string path = std::string(GAME_BINARY_DIR) + "/test_scratch/audio/headless_mix.wav";
  ASSERT_TRUE(sound_tools::WriteFile(path, sound_tools::WaveImage(raw, 2, 44100)));
  // Block 0, where the music starts, and block 5, where the effect starts, are left out, so both
  // measurements cover steady sound.
  const std::vector<float> before(mix.begin() + 2205, mix.begin() + 5 * 2205);
  const std::vector<float> after(mix.begin() + 6 * 2205, mix.end());
  EXPECT_GT(TonePower(before, 220, 44100), 0.005);
  // Without this limit, a mix that always held the effect's frequency would pass as well.
  EXPECT_LT(TonePower(before, 1100, 44100), 0.0005);
  EXPECT_GT(TonePower(after, 220, 44100), 0.005);
  EXPECT_GT(TonePower(after, 1100, 44100), 0.005);
}

// What a battle's scripts may read of a list: each element's user value
// and the size in bytes of the samples its file plays. Both come from the
// list's script and files, the same with the device as without one (a
// machine that cannot play the sound reads the same number), and the size
// is the one the device's buffer holds, a wider wave's samples played at
// 16 bits.
TEST_F(SeTest, ElementFactsAreTheSameWithAndWithoutADevice) {
  const std::vector<int16_t> tone = Tone(Wave::kSine, 440, 0.25, 22050, 1, 0.5);
  // The file holds 3 bytes a sample, so its size on disk differs from the size that is played.
  Write("se/w24.wav", sound_tools::WaveImageBits(tone, 1, 22050, 24));
  const std::string script =
      "SeList_Table <- { Path = [\"se/\"], Status = [\n"
      "{ file = \"t300\", userparam = 7 }, null, { file = \"w24\", userparam = -2 }, { file = \"gone\", userparam = 4 } ] }";
  ASSERT_TRUE(Build("facts", script));
  const std::vector<SeElementFacts> with = SoundEffectManager().ElementFacts("facts");
  ASSERT_EQ(with.size(), 4u);
  ASSERT_NE(E("facts", 0)->buffer, nullptr);
  ASSERT_NE(E("facts", 2)->buffer, nullptr);
  EXPECT_EQ(with[0].user_value, 7);
  EXPECT_EQ(with[0].bytes, E("facts", 0)->buffer->size);
  EXPECT_EQ(with[0].bytes, 44100 * 2) << "one second of 16-bit mono";
  // The null entry keeps its place with zeros, so facts are looked up by sound number.
  EXPECT_EQ(with[1].user_value, 0);
  EXPECT_EQ(with[1].bytes, 0);
  EXPECT_EQ(with[2].user_value, -2);
  EXPECT_EQ(with[2].bytes, E("facts", 2)->buffer->size);
  EXPECT_EQ(with[2].bytes, static_cast<int32_t>(tone.size()) * 2) << "24-bit samples play as 16-bit ones";
  EXPECT_EQ(with[3].user_value, 4);
  EXPECT_EQ(with[3].bytes, 0) << "a missing file plays nothing";
  // From here until the device is put back there is no ASSERT, only results kept in variables. A
  // failed ASSERT returns at once and would leave the manager without its device for the tests
  // that follow.
  CSoundDevice* device = SoundEffectManager().device;
  SoundEffectManager().device = nullptr;
  const bool built = Build("facts", script);
  const std::vector<SeElementFacts> without = SoundEffectManager().ElementFacts("facts");
  const bool silent = E("facts", 0) != nullptr && E("facts", 0)->buffer == nullptr;
  SoundEffectManager().device = device;
  ASSERT_TRUE(built);
  EXPECT_TRUE(silent) << "no device, no buffer";
  ASSERT_EQ(without.size(), with.size());
  for (size_t i = 0; i < with.size(); ++i) {
    EXPECT_EQ(without[i].user_value, with[i].user_value) << i;
    EXPECT_EQ(without[i].bytes, with[i].bytes) << i;
  }
  // An unknown name gives an empty result and no failure.
  EXPECT_TRUE(SoundEffectManager().ElementFacts("no such list").empty());
}

}  // namespace

// The volume of a percentage pair: master x option in single precision,
// truncated to whole percent, times 100, within 0..10,000.
TEST(SoundOptionVolume, PercentPairs) {
  struct Case {
    int32_t master, option, want;
  };
  // The 99 cases guard the truncation: a product a hair under 99 would come out as 9800. Values
  // outside the range are limited, so -5 gives 0 and 200 gives 10000.
  const Case cases[] = {{100, 100, 10000}, {99, 100, 9900}, {100, 99, 9900}, {50, 50, 2500},
                        {0, 100, 0},       {-5, 100, 0},    {200, 100, 10000}};
  for (const Case& c : cases) EXPECT_EQ(OptionVolume(c.master, c.option), c.want) << c.master << " " << c.option;
}

// The battle's volumes follow the sound options: the music takes the
// (master, music) pair, the effects and voices their own pairs.
TEST(SoundOptionVolume, BattleVolumesFollowTheOptions) {
  SoundOptionPercents o;
  o.master = 50;
  o.music = 100;
  o.effect = 80;
  o.voice = 20;
  SetSoundOptionPercents(o);
  ApplyBattleSoundVolume();
  // 50% of 100% is 5000. The music's separate scale stays at full, so the options are not applied
  // twice.
  EXPECT_EQ(GetBgmVolumeValue(), 5000);
  EXPECT_EQ(GetBgmScaleValue(), 10000);
  // 50% of 80% gives 4000 for type 0, the effects, and 50% of 20% gives 1000 for type 1, the
  // voices.
  EXPECT_EQ(SoundEffectManager().TypeVolume(0), 4000);
  EXPECT_EQ(SoundEffectManager().TypeVolume(1), 1000);
  // Applied volumes outlast the test, so the defaults are applied again and checked in turn.
  SetSoundOptionPercents(SoundOptionPercents{});
  ApplyBattleSoundVolume();
  EXPECT_EQ(GetBgmVolumeValue(), 10000) << "100/100 without options";
  EXPECT_EQ(SoundEffectManager().TypeVolume(0), 10000);
}
