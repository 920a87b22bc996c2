/*
 * Queues sound effects by list name and element number, settles which may sound, and starts them.
 * Play looks up the element, checks its request record and the queued rivals, then queues it;
 * UpdateSoundRequests checks it against what is playing and starts it. The queue holds plain
 * pointers into the lists, so removing a list must clear them and renumber the rest. One recursive
 * mutex covers this state, because the methods call each other while holding it. For rollback,
 * records of undone frames are marked, and sounds still marked when the replay finishes are
 * stopped.
 */
#include "audio/se_manager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "audio/bgm_player.h"
#include "audio/sound_call_log.h"
#include "audio/sound_device.h"
#include "audio/sound_fade.h"
#include "audio/sound_files.h"

namespace audio {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Must equal the name under which LoadNormalSeList publishes its list, or PlayNormal finds
// nothing.
constexpr const char* kNormalSeList = "normal_se";
constexpr int32_t kRecordLifetimeFrames = 30;

}  // namespace

CSoundEffect_Manager& SoundEffectManager() {
  static CSoundEffect_Manager manager;
  return manager;
}

namespace {
// Called before the element is looked up, so the log also holds requests that are refused later.
void NoteRequest(const std::string& list_name, int32_t i, const CSePlayParam* record, bool at_once) {
  SoundCall call;
  call.kind = at_once ? SoundCall::kStartAtOnce : SoundCall::kQueue;
  call.list = list_name;
  call.element = i;
  if (record != nullptr) call.key = record->key;
  NoteSoundCall(std::move(call));
}
}  // namespace

SeRollbackState& SeRollback() {
  static SeRollbackState state;
  return state;
}

// While a replay is being matched, this gives the frame being simulated again rather than the live
// one.
int32_t SeCurrentRecordFrame() {
  const SeRollbackState& r = SeRollback();
  return SoundEffectManager().rollback_matching ? r.simulation_frame : r.real_frame;
}

// Switching rollback off also ends matching and clears the records' marks, so nothing stays
// expected from a replay that will not finish.
void SeRollback_SetFrames(bool on, int32_t live_frame, int32_t simulated_frame) {
  SeRollbackState& r = SeRollback();
  r.on = on;
  r.real_frame = live_frame;
  r.simulation_frame = simulated_frame;
  if (!on) {
    SoundEffectManager().rollback_matching = 0;
    SoundEffectManager().ResetRequestRecords();
  }
}

// The reset must come before the marking, because it clears the marks. Matching is switched on
// last, once the records are ready.
void SeRollback_StateLoaded(int32_t frame) {
  CSoundEffect_Manager& manager = SoundEffectManager();
  manager.ResetRequestRecords();
  manager.MarkRecordsSince(frame);
  manager.rollback_matching = 1;
}

// The reset comes last because StopRolledBackSounds picks its sounds by the marks that the reset
// clears.
int32_t SeRollback_Finished() {
  CSoundEffect_Manager& manager = SoundEffectManager();
  manager.rollback_matching = 0;
  const int32_t stopped = manager.StopRolledBackSounds();
  manager.ResetRequestRecords();
  return stopped;
}

bool PlayKeyedSe(const std::string& list_name, int32_t i, const std::array<int32_t, 5>& key) {
  // The record may live on the stack, since Play works from its own copy and does not keep this
  // pointer.
  CSePlayParam record;
  record.Init();
  record.key = key;
  return SoundEffectManager().Play(list_name, i, &record);
}

CSoundEffect_Manager::CSoundEffect_Manager() {
  lists.reserve(10);
  queue.reserve(1024);
}

CSoundEffect_Manager::~CSoundEffect_Manager() {
  // The requests point at elements without owning them, so they go before the lists do.
  queue.clear();
  // Elements look at the manager while they go; keep their owner valid.
  while (!lists.empty()) lists.pop_back();
}

// Leaves the request queued, to be played without a record. A record that may still be queued must
// pass through here before it is freed, or UpdateSoundRequests would use a dead pointer.
void CSoundEffect_Manager::ForgetQueuedRecord(const CSePlayParam* record) {
  Lock lock(mutex);
  for (auto& request : queue)
    if (request->record == record) request->record = nullptr;
}

// Does not lock, so the caller must hold the mutex. Requests are emptied rather than erased, and
// the loops over the queue skip those without an element.
void CSoundEffect_Manager::PurgeQueuedElementsOf(const CSEff_ElementList* list) {
  for (auto& request : queue) {
    if (!request->element) continue;
    for (const auto& e : list->elements)
      if (e.get() == request->element) {
        request->element = nullptr;
        break;
      }
  }
}

// Settles a new request against queued ones of the same list and category. False refuses the new
// one; a weaker queued one is cancelled by clearing its element. With 5 queued, a new 3 is
// refused, while a new 7 cancels the queued one. A negative category competes with nothing.
bool CSoundEffect_Manager::CheckQueued(CSoundEffect_Element* element, int32_t list_index, int32_t) {
  if (element->category < 0) return true;
  const int32_t n = element->priority;
  for (auto& request : queue) {
    CSoundEffect_Element* queued = request->element;
    if (!queued || request->list_index != list_index || queued->category != element->category) continue;
    const int32_t p = queued->priority;
    // A new element with kNoPriority displaces a queued rival whatever that rival's priority is.
    if (n == kNoPriority) {
      request->element = nullptr;
    } else if (n < 0 && p == kNoPriority) {
      return false;
    } else if (p > n) {
      return false;
    } else if (p == n) {
      // At equal priority the newer request normally wins. The queued one stays if the priority is
      // negative, if its check is 1, or if the new element's check is 2.
      if (n < 0 || queued->check == 1 || element->check == 2) return false;
      request->element = nullptr;
    } else {
      request->element = nullptr;
    }
  }
  return true;
}

// True means the request was queued, not that it will sound: the next update may still drop it for
// a stronger playing sound or because effects are muted.
bool CSoundEffect_Manager::Play(const std::string& list_name, int32_t i, const CSePlayParam* record) {
  Lock lock(mutex);
  NoteRequest(list_name, i, record, false);
  int32_t list_index = -1;
  CSEff_ElementList* list = FindListByName(list_name, &list_index);
  CSoundEffect_Element* element = list ? list->At(i) : nullptr;
  if (!element) return false;
  CSePlayParam* stored = nullptr;
  if (record) {
    // The caller's record is const and may be temporary, so the list and element numbers are
    // filled into a copy. A true result from CheckRequest refuses the request.
    CSePlayParam copy = *record;
    copy.list_index = list_index;
    copy.element_index = i;
    if (element->CheckRequest(&stored, copy)) return false;
  }
  if (!CheckQueued(element, list_index, element->type)) return false;
  auto request = std::make_unique<QueuedPlayRequest>();
  request->element = element;
  request->list_index = list_index;
  request->record = stored;
  queue.push_back(std::move(request));
  return true;
}

void CSoundEffect_Manager::StartElement(CSoundEffect_Element* element) {
  if (!element || (effects_muted && !element->nomute)) return;
  element->Play(nullptr);
}

// Starts the effect within this call instead of queuing it, and passes no record. True is returned
// even when a playing sound keeps its place or effects are muted; false means the element is
// missing or a queued request won.
bool CSoundEffect_Manager::PlayNormal(int32_t i) {
  Lock lock(mutex);
  NoteRequest(kNormalSeList, i, nullptr, true);
  int32_t list_index = -1;
  CSEff_ElementList* list = FindListByName(kNormalSeList, &list_index);
  CSoundEffect_Element* element = list ? list->At(i) : nullptr;
  if (!element) return false;
  if (!CheckQueued(element, list_index, element->type)) return false;
  if (element->category < 0 ||
      IsPlayAllowedOnList(list, element->category, element->priority, element->type, 0))
    StartElement(element);
  return true;
}

void CSoundEffect_Manager::UpdateSoundRequests() {
  Lock lock(mutex);
  NoteSoundCall(SoundCall::kUpkeep);
  for (auto& request : queue) {
    CSoundEffect_Element* element = request->element;
    if (!element) continue;
    // The list index is tested because it was stored when the request was queued. The check below
    // also stops the playing sound that loses, so it has to run before the new one starts.
    if (element->category >= 0) {
      CSEff_ElementList* list = (request->list_index >= 0 && request->list_index < ListCount())
                                    ? lists[static_cast<size_t>(request->list_index)].get()
                                    : nullptr;
      if (list && !IsPlayAllowedOnList(list, element->category, element->priority, element->type, 0)) continue;
    }
    if (effects_muted && !element->nomute) continue;
    element->Play(request->record);
  }
  queue.clear();
  // Fades stand still while RunSeListScript is building a list, and go on from the same point
  // afterwards.
  if (!list_building) {
    for (auto& list : lists)
      for (auto& element : list->elements)
        if (element) element->StepFade();
  }
  if (device) device->ReleaseFinishedVoices();
}

void CSoundEffect_Manager::ClearPlayRequests() {
  Lock lock(mutex);
  NoteSoundCall(SoundCall::kClear);
  queue.clear();
}

// A negative i stops the whole list. The result counts the elements that were playing, whether
// they were cut off or only began to fade.
int32_t CSoundEffect_Manager::StopEffect(int32_t list_index, int32_t i, int32_t fade_frames) {
  Lock lock(mutex);
  if (list_index < 0 || list_index >= ListCount()) return 0;
  CSEff_ElementList* list = lists[static_cast<size_t>(list_index)].get();
  if (!list || i >= static_cast<int32_t>(list->elements.size())) return 0;
  int32_t count = 0;
  auto stop_one = [&](CSoundEffect_Element* element, bool whole_list) {
    if (!element || !element->IsPlaying()) return;
    // Stopping a whole list passes over nomute elements. Asking for one by its number stops it all
    // the same.
    if (whole_list && element->nomute) return;
    ++count;
    if (fade_frames > 0) {
      // The fade counters are 16 bits wide, so longer fades are cut: 40000 frames become 32767.
      const int16_t frames = static_cast<int16_t>(fade_frames > 0x7FFF ? 0x7FFF : fade_frames);
      element->fade_total = frames;
      element->fade_left = frames;
    } else {
      element->StopAndRewind();
    }
  };
  if (i < 0) {
    for (auto& element : list->elements) stop_one(element.get(), true);
  } else {
    stop_one(list->At(i), false);
  }
  return count;
}

// With a name the result is 0 however much was stopped. Only an empty name, which goes through
// every list, returns the number of sounds, and that case adds no entry to the call log here.
int32_t CSoundEffect_Manager::StopByName(const std::string& name, int32_t i, int32_t fade_frames) {
  Lock lock(mutex);
  if (!name.empty()) {
    SoundCall call;
    call.kind = SoundCall::kStopElement;
    call.list = name;
    call.element = i;
    NoteSoundCall(call);
    int32_t index = -1;
    if (FindListByName(name, &index)) StopEffect(index, i, fade_frames);
    return 0;
  }
  int32_t sum = 0;
  for (int32_t l = 0; l < ListCount(); ++l) sum += StopEffect(l, i, fade_frames);
  return sum;
}

void CSoundEffect_Manager::StopAll() {
  Lock lock(mutex);
  for (int32_t l = 0; l < ListCount(); ++l) StopEffect(l, -1, 0);
  // Without this, requests already waiting would start at the next update.
  queue.clear();
  if (device) device->ReleaseVoices();
  ResetSeFades();
}

int32_t StopAllOfList(const std::string& list_name) {
  CSoundEffect_Manager& m = SoundEffectManager();
  // Held across the lookup and the stop, because another thread could otherwise remove a list in
  // between and shift the index.
  Lock lock(m.mutex);
  NoteSoundCall(SoundCall::kStopList, list_name);
  int32_t index = -1;
  if (m.FindListByName(list_name, &index) == nullptr) return 0;
  return m.StopEffect(index, -1, 0);
}

// A category below -1 means that i picks the element. From 0 upward the category picks it, i is
// ignored, and a playing sound with a priority above 0 is left alone. Category -1 stops nothing,
// since no sound is looked up for it. An empty name covers every list.
int32_t StopSeForScript(const std::string& list_name, int32_t i, int32_t category, int32_t fade_frames) {
  CSoundEffect_Manager& m = SoundEffectManager();
  Lock lock(m.mutex);
  int32_t named = -1;
  if (!list_name.empty() && m.FindListByName(list_name, &named) == nullptr) return 0;
  int32_t stopped = 0;
  for (int32_t l = 0; l < m.ListCount(); ++l) {
    if (named >= 0 && l != named) continue;
    if (category < -1) {
      stopped += m.StopEffect(l, i, fade_frames);
      continue;
    }
    CSoundEffect_Element* playing = m.FindPlayingInCategory(l, category);
    if (playing == nullptr || playing->priority > 0) continue;
    const auto& elements = m.lists[static_cast<size_t>(l)]->elements;
    // StopEffect takes a number, so the playing element is found again by its address. Because it
    // is then stopped by number, nomute does not spare it.
    for (size_t e = 0; e < elements.size(); ++e)
      if (elements[e].get() == playing) stopped += m.StopEffect(l, static_cast<int32_t>(e), fade_frames);
  }
  return stopped;
}

// If several elements of the category are playing, the one with the lowest number is returned.
CSoundEffect_Element* CSoundEffect_Manager::FindPlayingInCategory(int32_t list_index, int32_t category) {
  Lock lock(mutex);
  if (category < 0 || list_index < 0 || list_index >= ListCount()) return nullptr;
  for (auto& element : lists[static_cast<size_t>(list_index)]->elements)
    if (element && element->category == category && element->IsPlaying()) return element.get();
  return nullptr;
}

// Decides whether a new sound with priority n and type t may replace the one playing in its
// category. A yes also stops or fades that sound, so this must not be used as a mere question. It
// relies on the list's stored index matching its place in the manager.
bool CSoundEffect_Manager::IsPlayAllowedOnList(CSEff_ElementList* list, int32_t category, int32_t n, int32_t t,
                                               int32_t fade) {
  CSoundEffect_Element* playing = FindPlayingInCategory(list->list_index, category);
  if (!playing) return true;
  const int32_t e = playing->priority;
  bool allow;
  if (n == kNoPriority) {
    allow = true;
  } else if (n < 0) {
    // A negative priority wins only over a lower one: -5 replaces -10, but not another -5 or a 3.
    // It also yields to kNoPriority.
    allow = !(e == kNoPriority || n <= e);
  } else if (e <= 0) {
    // Here n is zero or more, so a playing sound at zero or below always gives way, even when both
    // are 0.
    allow = true;
  } else if (n < e) {
    allow = false;
  } else if (n > e) {
    allow = true;
  } else {
    // Equal priorities above zero: the new sound replaces the old one unless the playing element's
    // check is 1 or t is 2. A negative t skips both tests.
    allow = t < 0 || !(playing->check == 1 || t == 2);
  }
  if (!allow) return false;
  if (fade > 0) {
    const int16_t frames = static_cast<int16_t>(fade > 0x7FFF ? 0x7FFF : fade);
    playing->fade_total = frames;
    playing->fade_left = frames;
  } else {
    playing->StopAndRewind();
  }
  return true;
}

// An empty name asks all lists and is true only if each one agrees. A name that matches no list is
// allowed, while a null name is refused.
bool CSoundEffect_Manager::IsPlayAllowed(const char* name, int32_t category, int32_t priority, int32_t type,
                                         int32_t fade_frames) {
  Lock lock(mutex);
  if (!name) return false;
  if (*name == '\0') {
    bool all = true;
    // The call stands before "&& all" so that it runs for every list. After a first refusal the
    // other order would skip the remaining lists, and their sounds would not be stopped.
    for (auto& list : lists)
      all = IsPlayAllowedOnList(list.get(), category, priority, type, fade_frames) && all;
    return all;
  }
  CSEff_ElementList* list = FindList(name);
  return !list || IsPlayAllowedOnList(list, category, priority, type, fade_frames);
}

// Each pair is a volume type and its volume, applied in order. Type -1 reaches every element.
void CSoundEffect_Manager::SetSeVolumeTypeVolumes(const int32_t (*pairs)[2], int32_t count) {
  Lock lock(mutex);
  for (int32_t p = 0; p < count; ++p) {
    const int32_t type = pairs[p][0];
    const int32_t value = pairs[p][1];
    for (auto& list : lists)
      for (auto& element : list->elements)
        if (element && (type == -1 || element->volume_type == type)) element->SetVolume(value);
    // Only types 0 to 7 have a stored volume, so a pair with -1 changes the elements but none of
    // these slots.
    if (type >= 0 && type < 8) type_volumes[static_cast<size_t>(type)] = value;
  }
  effects_muted = IsSoundAudible() ? 0 : 1;
}

// Returns null if the name is taken. The manager owns the list, and the pointer stays good while
// other lists are added, because the vector holds only owning pointers that can move.
CSEff_ElementList* CSoundEffect_Manager::AddList(const std::string& name) {
  Lock lock(mutex);
  if (FindList(name)) return nullptr;
  auto list = std::make_unique<CSEff_ElementList>();
  list->name = name;
  list->list_index = ListCount();
  lists.push_back(std::move(list));
  return lists.back().get();
}

CSEff_ElementList* CSoundEffect_Manager::PublishList(std::unique_ptr<CSEff_ElementList> list) {
  Lock lock(mutex);
  // Removing the old list and adding the new one under one lock means no other thread finds the
  // name missing. The new list goes to the end, so its index may differ from the old one's.
  RemoveList(list->name);
  list->list_index = ListCount();
  lists.push_back(std::move(list));
  return lists.back().get();
}

int32_t CSoundEffect_Manager::RemoveList(const std::string& name) {
  Lock lock(mutex);
  if (lists.empty()) return 0;
  // Runs backwards so that erasing an entry does not shift those still to be looked at.
  for (size_t i = lists.size(); i-- > 0;) {
    if (lists[i]->name != name) continue;
    // Must come before the erase, which destroys the elements that the queue still points at.
    PurgeQueuedElementsOf(lists[i].get());
    lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // A list's stored index must equal its position. With lists 0, 1 and 2, removing 1 turns 2 into
  // 1.
  for (size_t i = 0; i < lists.size(); ++i) lists[i]->list_index = static_cast<int32_t>(i);
  // Requests of later lists keep pointing at the same list after the shift.
  for (auto& request : queue) {
    if (!request->element) continue;
    for (const auto& list : lists)
      if (std::any_of(list->elements.begin(), list->elements.end(),
                      [&](const auto& e) { return e.get() == request->element; }))
        request->list_index = list->list_index;
  }
  return 1;
}

int32_t CSoundEffect_Manager::DeleteAllLists() {
  Lock lock(mutex);
  // Cleared first, since the requests point at elements that are about to be destroyed.
  queue.clear();
  const int32_t count = ListCount();
  lists.clear();
  return count;
}

CSEff_ElementList* CSoundEffect_Manager::FindListByName(const std::string& name, int32_t* index_out) {
  Lock lock(mutex);
  for (size_t i = 0; i < lists.size(); ++i) {
    if (lists[i]->name == name) {
      if (index_out) *index_out = static_cast<int32_t>(i);
      return lists[i].get();
    }
  }
  if (index_out) *index_out = -1;
  return nullptr;
}

CSoundEffect_Element* CSoundEffect_Manager::GetElement(const std::string& name, int32_t i) {
  Lock lock(mutex);
  CSEff_ElementList* list = FindList(name);
  return list ? list->At(i) : nullptr;
}

// False means only that the list does not exist. A file that cannot be read leaves its element
// without new data and does not change the result.
bool CSoundEffect_Manager::LoadPendingList(const std::string& name) {
  // The files are read and decoded outside the lock so that a loader thread
  // does not hold up the game thread's frame; the buffers are handed over
  // under it, to elements that still exist.
  struct Work {
    // Once the first lock is released this element may be destroyed, so the pointer is only
    // compared until the search below has found it again.
    CSoundEffect_Element* element;
    std::string file;
    std::unique_ptr<CDSoundBuffer> buffer;
    int32_t bytes = 0;
  };
  std::vector<Work> work;
  CSoundDevice* dev = nullptr;
  {
    Lock lock(mutex);
    CSEff_ElementList* list = FindList(name);
    if (!list) return false;
    dev = device;
    for (auto& element : list->elements) {
      if (!element || !element->has_pending) continue;
      work.push_back({element.get(), element->pending_file, nullptr});
      // Clearing the name claims the work: a second call will not load the same file, and a file
      // that failed is not tried again.
      element->pending_file.clear();
      element->has_pending = false;
    }
  }
  // The files are read without a device too: an element's size in bytes
  // is the file's, which a battle's scripts may read, the same on every
  // machine whether or not it can play the sound.
  for (Work& w : work) {
    std::vector<uint8_t> image;
    if (!ReadSoundFileWhole(w.file + ".wav", &image) || image.empty()) continue;
    w.bytes = PlayableSoundBytes(image.data(), image.size());
    if (dev) w.buffer = CreateStaticBufferFromImage(dev, image.data(), image.size());
  }
  Lock lock(mutex);
  for (Work& w : work) {
    // The list may have been replaced while the files were being read. Every list is searched, and
    // a result whose element is gone is thrown away.
    bool alive = false;
    for (auto& list : lists)
      for (auto& element : list->elements)
        alive = alive || element.get() == w.element;
    if (!alive) continue;
    w.element->data_bytes = w.bytes;
    if (!w.buffer) continue;
    // The playing sound must stop first, because the assignment below destroys its old buffer.
    if (w.element->buffer) w.element->StopAndRewind();
    w.element->buffer = std::move(w.buffer);
    w.element->buffer->SetLoop(0);
    // The volume may have been set before this buffer existed, so it is applied again here.
    w.element->ApplyVolume();
  }
  return true;
}

// Entry i describes element i. Empty slots keep default facts so that the numbering holds, and an
// unknown list gives an empty result.
std::vector<SeElementFacts> CSoundEffect_Manager::ElementFacts(const std::string& name) {
  Lock lock(mutex);
  std::vector<SeElementFacts> facts;
  CSEff_ElementList* list = FindList(name);
  if (!list) return facts;
  facts.resize(list->elements.size());
  for (size_t i = 0; i < list->elements.size(); ++i) {
    if (const CSoundEffect_Element* e = list->elements[i].get()) facts[i] = SeElementFacts{e->user_value, e->data_bytes};
  }
  return facts;
}

// Marks the requests made after the restored frame: for frame 100, records from 101 on. Those of
// frame 100 itself still stand. Marker records are passed over.
void CSoundEffect_Manager::MarkRecordsSince(int32_t frame) {
  Lock lock(mutex);
  for (auto& list : lists)
    for (auto& element : list->elements) {
      if (!element) continue;
      for (auto& r : element->records)
        if (r && !r->marker && r->frame >= frame + 1) {
          r->expected = 1;
          ++r->expected_count;
        }
    }
}

int32_t CSoundEffect_Manager::ResetRequestRecords() {
  Lock lock(mutex);
  for (auto& list : lists)
    for (auto& element : list->elements) {
      if (!element) continue;
      for (size_t s = 0; s < element->records.size(); ++s) {
        CSePlayParam* r = element->records[s].get();
        if (!r) continue;
        // Marker records are deleted outright; ordinary ones stay and lose only their matching
        // state, so a later rollback can still mark them.
        if (r->marker) {
          element->DeleteRecord(static_cast<int32_t>(s));
          continue;
        }
        r->expected = 0;
        r->expected_count = 0;
        r->matched_count = 0;
        r->last_result = 0;
        r->marker_code = 0;
        r->matched_slot = -1;
      }
    }
  return ListCount();
}

// Stops sounds whose records MarkRecordsSince marked and which are still expected, and returns how
// many records were removed. It must run before ResetRequestRecords.
int32_t CSoundEffect_Manager::StopRolledBackSounds() {
  Lock lock(mutex);
  int32_t stopped = 0;
  for (auto& list : lists)
    for (auto& element : list->elements) {
      if (!element) continue;
      for (size_t s = 0; s < element->records.size(); ++s) {
        CSePlayParam* r = element->records[s].get();
        if (!r || !r->expected || r->marker) continue;
        // With a voice of its own, only that voice is stopped and other sounds of the element play
        // on. Otherwise the element itself is stopped.
        if (r->has_voice) {
          // The ring may have given the slot to a later sound since.
          if (device && device->VoiceSerial(r->voice_slot) == r->voice_serial) device->StopVoice(r->voice_slot);
        } else {
          StopEffect(list->list_index, element->element_index, 0);
        }
        // The sound may still be waiting in the queue. Its request goes before the record is
        // deleted, or the next update would start it with a dead pointer.
        queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const auto& q) { return q->record == r; }),
                    queue.end());
        element->DeleteRecord(static_cast<int32_t>(s));
        ++stopped;
      }
    }
  return stopped;
}

void CSoundEffect_Manager::DropOldRecords() {
  Lock lock(mutex);
  // Ages are measured from the live frame. At frame 500 the limit is 470, so a record of 469 is
  // deleted and one of 470 stays.
  const int32_t oldest = SeRollback().real_frame - kRecordLifetimeFrames;
  for (auto& list : lists)
    for (auto& element : list->elements) {
      if (!element) continue;
      for (size_t s = 0; s < element->records.size(); ++s)
        if (element->records[s] && element->records[s]->frame < oldest) element->DeleteRecord(static_cast<int32_t>(s));
    }
}

}  // namespace audio
