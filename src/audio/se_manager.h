// Public header of src/audio (namespace audio).
// Sound effects and voices: named lists of elements built from list scripts,
// the one global manager that queues play requests by list name and element
// index and starts them once per frame (competing by category and priority),
// element volumes and fades, and the request history that keeps sounds
// right across rollback re-simulation.
//
// Queued requests never outlive what they point at: removing a list purges
// the requests of its elements, deleting a history record clears the
// requests that carry it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/se_list_script.h"

namespace audio {

class CDSoundBuffer;
class CSoundDevice;
class CSoundEffect_Manager;

constexpr int16_t kNoPriority = -30000;

// A play request's identity for rollback (the battle fills the key).
struct CSePlayParam {
  std::array<int32_t, 5> key{-1, 0, 0, 0, 0};
  int32_t frame = -1;
  uint8_t expected = 0;
  uint8_t marker = 0;
  int32_t list_index = -1;
  int32_t element_index = -1;
  int32_t slot = -1;
  int32_t expected_count = 0;
  int32_t matched_count = 0;
  int32_t last_result = 0;
  int32_t marker_code = 0;
  int32_t matched_slot = -1;
  uint8_t has_voice = 0;
  int32_t voice_slot = -1;
  uint32_t voice_serial = 0;  // which voice of the ring slot this record started

  void Init() { *this = CSePlayParam(); }
};

class CSoundEffect_Element {
 public:
  static std::unique_ptr<CSoundEffect_Element> Create(CSoundEffect_Manager* manager);
  CSoundEffect_Element();
  ~CSoundEffect_Element();
  CSoundEffect_Element(const CSoundEffect_Element&) = delete;
  CSoundEffect_Element& operator=(const CSoundEffect_Element&) = delete;

  void Init(CSoundEffect_Manager* manager);
  void Release();
  bool LoadFile(const std::string& name);
  bool LoadPending();
  bool LoadFromImage(const uint8_t* image, size_t size);
  void Play(CSePlayParam* record);
  void PlayIfLoaded();
  void Resume();
  void Stop();
  void StopAndRewind();
  void SetVolume(int32_t value);
  void ApplyVolume();
  bool IsPlaying() const;
  int32_t GetBufferSize() const;
  void StepFade();
  // True when the request must be dropped (already played this timeline).
  bool CheckRequest(CSePlayParam** stored, const CSePlayParam& request);

  // Request history.
  CSePlayParam* AddRecord(const CSePlayParam& request, int32_t frame, bool marker);
  void DeleteRecord(int32_t slot);
  void ClearRecords();

  CSoundEffect_Manager* manager = nullptr;
  std::unique_ptr<CDSoundBuffer> buffer;
  std::string pending_file;
  bool has_pending = false;
  int16_t type = 0;
  int16_t check = 0;
  int16_t category = -1;
  int16_t priority = kNoPriority;
  uint8_t nomute = 0;
  uint8_t nofade = 0;
  int32_t volume = 10000;
  int32_t volume_type = 0;
  int32_t current_volume = 10000;
  int16_t fade_total = 0;
  int16_t fade_left = 0;
  int16_t path_index = 0;
  int32_t user_value = 0;
  // The size in bytes of the samples its file plays (PlayableSoundBytes),
  // taken when the list's files are read, with or without a device: 0
  // before, or for a file that is missing or does not play.
  int32_t data_bytes = 0;
  std::vector<std::unique_ptr<CSePlayParam>> records;
  std::vector<int32_t> free_slots;
  int32_t record_counter = 0;
  int32_t element_index = -1;
};

struct SeElementFacts {
  int32_t user_value = 0;
  int32_t bytes = 0;
};

class CSEff_ElementList {
 public:
  CSEff_ElementList();
  // 2 when an element was replaced, 1 otherwise.
  int32_t SetElement(int32_t i, std::unique_ptr<CSoundEffect_Element> element);
  CSoundEffect_Element* At(int32_t i) const;

  int32_t list_index = 0;
  std::string name;
  std::vector<std::unique_ptr<CSoundEffect_Element>> elements;
  int32_t element_count = 0;
  int32_t use_table = 0;
  int32_t table_count = 1;
};

struct QueuedPlayRequest {
  CSoundEffect_Element* element = nullptr;  // null when cancelled
  int32_t list_index = -1;
  CSePlayParam* record = nullptr;
};

class CSoundEffect_Manager {
 public:
  CSoundEffect_Manager();
  ~CSoundEffect_Manager();

  bool Play(const std::string& list_name, int32_t i, const CSePlayParam* record);
  bool PlayNormal(int32_t i);
  void UpdateSoundRequests();
  void ClearPlayRequests();
  int32_t StopEffect(int32_t list_index, int32_t i, int32_t fade_frames);
  int32_t StopByName(const std::string& name, int32_t i, int32_t fade_frames);
  void StopAll();
  bool IsPlayAllowed(const char* name, int32_t category, int32_t priority, int32_t type, int32_t fade_frames);
  CSoundEffect_Element* FindPlayingInCategory(int32_t list_index, int32_t category);
  void SetSeVolumeTypeVolumes(const int32_t (*pairs)[2], int32_t count);
  void StartElement(CSoundEffect_Element* element);

  // Lists.
  CSEff_ElementList* AddList(const std::string& name);
  // Appends a list built aside, replacing every list of its name.
  CSEff_ElementList* PublishList(std::unique_ptr<CSEff_ElementList> list);
  int32_t RemoveList(const std::string& name);
  int32_t DeleteAllLists();
  CSEff_ElementList* FindListByName(const std::string& name, int32_t* index_out);
  CSEff_ElementList* FindList(const std::string& name) { return FindListByName(name, nullptr); }
  CSoundEffect_Element* GetElement(const std::string& name, int32_t i);
  bool LoadPendingList(const std::string& name);
  // Each element's user value and size in bytes, by element number (an
  // empty number: both 0); empty without the list.
  std::vector<SeElementFacts> ElementFacts(const std::string& name);
  int32_t ListCount() const { return static_cast<int32_t>(lists.size()); }
  size_t QueuedCount() const { return queue.size(); }
  const std::vector<std::unique_ptr<QueuedPlayRequest>>& Queue() const { return queue; }

  // Rollback history (see CSePlayParam).
  void MarkRecordsSince(int32_t frame);
  int32_t ResetRequestRecords();
  // The number of sounds stopped.
  int32_t StopRolledBackSounds();
  void DropOldRecords();
  // Clears the requests that carry a record about to be deleted.
  void ForgetQueuedRecord(const CSePlayParam* record);

  int32_t TypeVolume(int32_t type) const { return (type >= 0 && type < 8) ? type_volumes[type] : 0; }

  CSoundDevice* device = nullptr;
  std::atomic<uint8_t> list_building{0};
  std::vector<std::unique_ptr<CSEff_ElementList>> lists;
  std::vector<std::unique_ptr<QueuedPlayRequest>> queue;
  int32_t effects_muted = 0;
  std::array<int32_t, 8> type_volumes{};
  int32_t rollback_matching = 0;
  // Lists may be built on loader threads; they are published and walked
  // under this lock.
  std::recursive_mutex mutex;

 private:
  bool CheckQueued(CSoundEffect_Element* element, int32_t list_index, int32_t type);
  bool IsPlayAllowedOnList(CSEff_ElementList* list, int32_t category, int32_t priority, int32_t type, int32_t fade);
  void PurgeQueuedElementsOf(const CSEff_ElementList* list);
};

CSoundEffect_Manager& SoundEffectManager();

// Rollback session words (the rollback glue drives them).
struct SeRollbackState {
  bool on = false;
  int32_t real_frame = -1;
  int32_t simulation_frame = -1;
};
SeRollbackState& SeRollback();
int32_t SeCurrentRecordFrame();

// The glue's steps, in the order a rollback session drives them (the battle
// view forwards the battle's calls here). While a session runs (on), each
// step names the live frame and the frame it simulates; off forgets every
// request's history.
void SeRollback_SetFrames(bool on, int32_t live_frame, int32_t simulated_frame);
// A state of `frame` was loaded: the requests of later frames are expected
// again from the re-simulation, and a repeat of one of them is dropped.
void SeRollback_StateLoaded(int32_t frame);
// The re-simulation reached the present: what it did not ask for again is
// stopped. The number of sounds stopped.
int32_t SeRollback_Finished();
// Queues element i of the named list with the request's rollback key; false
// when it is not queued (no such element, lost to a queued sound of its
// category, or already started for this frame before a rollback).
bool PlayKeyedSe(const std::string& list_name, int32_t i, const std::array<int32_t, 5>& key);

// Stops sounds the way a battle script asks. With `category` below -1:
// element i of the named list (every element when i < 0), or of every list
// when the name is empty. Otherwise the first playing element of that
// category in the named list (in each list when the name is empty), unless
// its priority is above 0. Either way a stop fades out over `fade_frames`
// when that is above 0. The number of elements stopped or fading.
int32_t StopSeForScript(const std::string& list_name, int32_t i, int32_t category, int32_t fade_frames);

// Stops every element of the named list at once (nothing for a list that
// does not exist). The number stopped.
int32_t StopAllOfList(const std::string& list_name);

// List scripts.
bool RunSeListScript(const char* data, size_t size, const std::string& list_name);
bool LoadNormalSeList();
void SetSeListStrParam(const char* text);
const std::string& GetSeListStrParam();
void SetSeListParams(const int32_t* values);
int32_t GetSeListParam(int32_t i);
int32_t ReloadNormalSeFiles();
std::string WinnerMessageVoicePath(const std::string& chara_name, int32_t n);
struct SoundOptionPercents {
  int32_t master = 100;
  int32_t music = 100;
  int32_t effect = 100;
  int32_t voice = 100;
  int32_t movie = 100;  // with master, scales a movie's sound
};
// The option percentages the sound layer applies: whoever owns the options
// (the system save data, the options screen) sets them when they load or
// change; all 100 until then.
void SetSoundOptionPercents(const SoundOptionPercents& percents);
SoundOptionPercents GetSoundOptionPercents();
// trunc(master / 100 * option) * 100, in 0..10000.
int32_t OptionVolume(int32_t master, int32_t option);
// Re-applies the effect and voice volumes from the options.
void ApplySoundOptionVolumes();

}  // namespace audio
