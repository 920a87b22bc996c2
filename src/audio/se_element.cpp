// Sound-effect elements and element lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/se_manager.h"
#include "audio/sound_device.h"
#include "audio/sound_fade.h"
#include "audio/sound_files.h"

namespace audio {

std::unique_ptr<CSoundEffect_Element> CSoundEffect_Element::Create(CSoundEffect_Manager* owner) {
  auto element = std::make_unique<CSoundEffect_Element>();
  element->Init(owner);
  return element;
}

CSoundEffect_Element::CSoundEffect_Element() = default;

// The manager must outlive its elements. Under its mutex, queued requests lose their pointer to
// this element and its records are forgotten, so the queue holds no dangling pointers once they
// are freed.
CSoundEffect_Element::~CSoundEffect_Element() {
  if (manager) {
    std::lock_guard<std::recursive_mutex> lock(manager->mutex);
    for (auto& request : manager->queue)
      if (request->element == this) request->element = nullptr;
    for (auto& record : records)
      if (record) manager->ForgetQueuedRecord(record.get());
  }
  Release();
  records.clear();
}

void CSoundEffect_Element::Init(CSoundEffect_Manager* owner) {
  manager = owner;
  buffer.reset();
  pending_file.clear();
  has_pending = false;
  type = 0;
  check = 0;
  category = -1;
  priority = kNoPriority;
  nomute = 0;
  nofade = 0;
  volume_type = 0;
  volume = 10000;
  current_volume = 10000;
  fade_total = 0;
  fade_left = 0;
  path_index = 0;
  user_value = 0;
  data_bytes = 0;
  records.clear();
  free_slots.clear();
  record_counter = 0;
  element_index = -1;
}

// Drops the sound and its play settings but leaves the volumes, volume_type and the records as
// they are.
void CSoundEffect_Element::Release() {
  if (buffer) {
    buffer->Stop();
    buffer->Rewind();
    buffer.reset();
  }
  pending_file.clear();
  has_pending = false;
  type = 0;
  check = 0;
  priority = kNoPriority;
  nomute = 0;
  nofade = 0;
}

// The old buffer goes before the read, so a failed load leaves the element without sound. Without
// a device the call returns early and the old buffer stays.
bool CSoundEffect_Element::LoadFile(const std::string& name) {
  if (!manager || !manager->device) return false;
  if (buffer) {
    buffer->Stop();
    buffer->Rewind();
    buffer.reset();
  }
  // The content decides the decoder: a ".wav" name may hold Ogg Vorbis data.
  std::vector<uint8_t> image;
  if (ReadSoundFileWhole(name + ".wav", &image) && !image.empty()) LoadFromImage(image.data(), image.size());
  return buffer != nullptr;
}

bool CSoundEffect_Element::LoadPending() {
  if (!has_pending) return false;
  const std::string name = pending_file;
  const bool loaded = LoadFile(name);
  // Cleared whether or not the load worked, so a missing file is tried only once.
  pending_file.clear();
  has_pending = false;
  return loaded;
}

bool CSoundEffect_Element::LoadFromImage(const uint8_t* image, size_t size) {
  if (buffer) {
    buffer->Stop();
    buffer->Rewind();
    buffer.reset();
  }
  buffer = CreateStaticBufferFromImage(manager ? manager->device : nullptr, image, size);
  if (!buffer) return false;
  buffer->SetLoop(0);
  // A new buffer is silent; give it the option volume of its type at once,
  // or a voice-ring element would stay silent until the options change.
  ApplyVolume();
  return true;
}

// Type 1 plays on a duplicate voice of the device, so the same effect can overlap itself; the
// other types restart their single buffer. Starting cancels a running fade.
void CSoundEffect_Element::Play(CSePlayParam* record) {
  if (!buffer) return;
  fade_total = 0;
  fade_left = 0;
  if (type != 1) {
    buffer->PlayFromStart();
    // The fade counters are already 0, so this brings back the level that an interrupted fade had
    // lowered.
    SetVolume(current_volume);
    return;
  }
  CSoundDevice* device = manager ? manager->device : nullptr;
  int32_t slot = -1;
  if (!device || !device->PlayDuplicate(*buffer, &slot)) return;
  if (!record) return;
  // The voice is noted only in a record this element owns; a pointer not found here is left
  // untouched.
  for (auto& r : records) {
    if (r.get() == record) {
      r->has_voice = 1;
      r->voice_slot = slot;
      r->voice_serial = device->VoiceSerial(slot);
      break;
    }
  }
}

void CSoundEffect_Element::PlayIfLoaded() {
  if (buffer) Play(nullptr);
}

// Continues from where the buffer stopped and, unlike Play, keeps a fade in progress.
void CSoundEffect_Element::Resume() {
  if (!buffer) return;
  buffer->Play();
  SetVolume(current_volume);
}

void CSoundEffect_Element::Stop() {
  if (buffer) buffer->Stop();
  fade_total = 0;
  fade_left = 0;
}

void CSoundEffect_Element::StopAndRewind() {
  if (buffer) {
    buffer->Stop();
    buffer->Rewind();
  }
  fade_total = 0;
  fade_left = 0;
}

// Scales the value in turn by the element's volume, the fade of its type and its own fade-out. For
// value 8000, volume 5000 gives 4000, a type fade of 50 gives 2000, and 3 of 4 fade steps left
// give 1500. current_volume keeps the unscaled 8000, so applying it again does not compound the
// scaling.
void CSoundEffect_Element::SetVolume(int32_t value) {
  if (!buffer) return;
  current_volume = value;
  int32_t v = value;
  if (volume != 10000) v = static_cast<int32_t>(static_cast<float>(volume) / 10000.0f * static_cast<float>(value));
  if (!nofade) {
    // Types other than 0 and 1 have no fade.
    const CSoundProc_Fade_SE* fade = GetSeFade(volume_type);
    if (fade && fade->current != 100) v = static_cast<int32_t>(static_cast<int64_t>(v) * fade->current / 100);
  }
  if (fade_total > 0) v = v * fade_left / fade_total;
  if (buffer->HasInterface()) buffer->SetVolume(v);
}

void CSoundEffect_Element::ApplyVolume() {
  if (!manager) return;
  SetVolume(manager->effects_muted ? 0 : manager->TypeVolume(volume_type));
}

bool CSoundEffect_Element::IsPlaying() const { return buffer && buffer->IsPlaying(); }

int32_t CSoundEffect_Element::GetBufferSize() const { return buffer ? buffer->size : 0; }

// Each call is one step. A fade of 4 plays at 3/4, 2/4 and 1/4, and the fourth call stops and
// rewinds the buffer. current_volume is not lowered, so the next Play starts at the old level.
void CSoundEffect_Element::StepFade() {
  if (fade_total <= 0) return;
  --fade_left;
  if (fade_left > 0) {
    SetVolume(current_volume);
    return;
  }
  if (buffer) {
    buffer->Stop();
    buffer->Rewind();
  }
  fade_total = 0;
  fade_left = 0;
}

// A record's slot is its index in `records`, and the slot freed last is reused first. Records are
// held by pointer, so the returned address stays good when the vector grows.
CSePlayParam* CSoundEffect_Element::AddRecord(const CSePlayParam& request, int32_t frame, bool marker) {
  auto record = std::make_unique<CSePlayParam>(request);
  record->frame = frame;
  if (marker) {
    record->marker = 1;
    record->marker_code = 9;
  }
  int32_t slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
  } else {
    slot = static_cast<int32_t>(records.size());
    records.emplace_back();
  }
  record->slot = slot;
  records[static_cast<size_t>(slot)] = std::move(record);
  ++record_counter;
  return records[static_cast<size_t>(slot)].get();
}

// An empty slot is ignored, which keeps the same number from entering free_slots twice. The
// manager has to forget the record before it is freed.
void CSoundEffect_Element::DeleteRecord(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= records.size() || !records[static_cast<size_t>(slot)]) return;
  if (manager) manager->ForgetQueuedRecord(records[static_cast<size_t>(slot)].get());
  records[static_cast<size_t>(slot)].reset();
  free_slots.push_back(slot);
}

// Goes through DeleteRecord so that the manager hears of each record; only then are both lists
// emptied and slots numbered from 0 again.
void CSoundEffect_Element::ClearRecords() {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i]) DeleteRecord(static_cast<int32_t>(i));
  records.clear();
  free_slots.clear();
  record_counter = 0;
}

// With rollback on, compares the request with the records still expected. True means one matched,
// and `stored` is then a marker pointing back to its slot; otherwise the request is stored as a
// new record. With rollback off nothing is stored.
bool CSoundEffect_Element::CheckRequest(CSePlayParam** stored, const CSePlayParam& request) {
  if (stored) *stored = nullptr;
  const SeRollbackState& rollback = SeRollback();
  if (!rollback.on) return false;
  const int32_t frame = SeCurrentRecordFrame();
  if (manager && manager->rollback_matching) {
    for (auto& r : records) {
      if (!r || !r->expected) continue;
      // 9 stands for a match, 1 for a marker, 8 for another frame, and 2 to 6 for the first key
      // that differs: a difference in the third key gives 4.
      int32_t result = 9;
      if (r->marker) result = 1;
      else if (r->frame != frame) result = 8;
      else
        for (int k = 0; k < 5; ++k)
          if (r->key[static_cast<size_t>(k)] != request.key[static_cast<size_t>(k)]) {
            result = 2 + k;
            break;
          }
      r->last_result = result;
      if (result != 9) continue;
      ++r->matched_count;
      // One record answers one request, so a second identical request needs another expected
      // record.
      r->expected = 0;
      CSePlayParam copy = request;
      copy.matched_slot = r->slot;
      // AddRecord may reallocate `records` and invalidate `r`, so `r` is read before this call and
      // the loop is left right after it.
      CSePlayParam* marker = AddRecord(copy, frame, true);
      if (stored) *stored = marker;
      return true;
    }
  }
  // Markers are kept. Deleting the others first also frees their slots for the new record below.
  if (type != 1) {
    // The element's one buffer only ever holds the latest request.
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i] && !records[i]->marker) DeleteRecord(static_cast<int32_t>(i));
  }
  CSePlayParam* added = AddRecord(request, frame, false);
  if (stored) *stored = added;
  return false;
}

CSEff_ElementList::CSEff_ElementList() { elements.reserve(1024); }

// Returns 1 for an empty place, 2 when an element was replaced, 0 for a negative index. Setting
// index 5 in an empty list makes 6 places, with 0 to 4 null. A replaced element is destroyed
// before the new one moves in.
int32_t CSEff_ElementList::SetElement(int32_t i, std::unique_ptr<CSoundEffect_Element> element) {
  if (i < 0) return 0;
  if (static_cast<size_t>(i) >= elements.size()) elements.resize(static_cast<size_t>(i) + 1);
  int32_t result = 1;
  if (elements[static_cast<size_t>(i)]) {
    elements[static_cast<size_t>(i)].reset();
    --element_count;
    result = 2;
  }
  if (element) element->element_index = i;
  elements[static_cast<size_t>(i)] = std::move(element);
  ++element_count;
  return result;
}

// Null means either an index outside the list or a gap left by SetElement.
CSoundEffect_Element* CSEff_ElementList::At(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= elements.size()) return nullptr;
  return elements[static_cast<size_t>(i)].get();
}

}  // namespace audio
