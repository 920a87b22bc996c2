/*
 * Keeps a bounded list of a fighter's past poses. Set and the two clears change the settings, and
 * Record, called once per step, ages the entries and may add one. The delay is the switch for
 * recording: 0 stops new entries, and Set stores at least 1.
 */
#include "battle/objects/pc_after_image.h"

#include "battle/objects/chara_data.h"

namespace battle {

namespace {

constexpr int16_t kTypeEveryDelay = 1;

void ResetTrail(PcAfterImage* r) {
  r->count = 0;
  r->delay = 0;
  r->blend = 0;
  r->type = -1;
  r->entries.clear();
}

// Whether this step records: every step, or for type 1 every delay-th.
bool RecordsThisStep(const PcAfterImage& r) {
  if (r.delay <= 0) return false;
  if (r.type != kTypeEveryDelay) return true;
  // With delay 3 this holds at counts 1, 4 and 7. Past the first hit the left side goes negative,
  // which is harmless because only a zero remainder is tested.
  return (int32_t{r.delay} - r.count - 2) % r.delay == 0;
}

}  // namespace

void PcAfterImage_Set(PcAfterImage* record, int16_t type, int16_t range, int16_t delay, uint8_t blend,
                      uint32_t colour) {
  if (record == nullptr) return;
  if (!(record->type == kTypeEveryDelay && type == kTypeEveryDelay)) ResetTrail(record);
  record->range = range;
  record->type = type;
  record->delay = delay < 1 ? int16_t{1} : delay;
  record->blend = blend;
  record->colour = colour;
  record->count = 0;
}

void PcAfterImage_Clear(PcAfterImage* record) {
  if (record == nullptr) return;
  ResetTrail(record);
  record->colour = 0xFFFFFFFFu;
}

void PcAfterImage_ClearEx(PcAfterImage* record, int32_t keep) {
  if (record == nullptr) return;
  record->delay = 0;
  record->blend = 0;
  record->colour = 0xFFFFFFFFu;
  // With keep, the entries stay and Record goes on lowering their lives, but the delay of 0 lets
  // none be added.
  if (keep != 0) return;
  record->type = -1;
  record->count = 0;
  record->entries.clear();
}

void PcAfterImage_Record(PcAfterImage* record) {
  if (record == nullptr || record->owner == nullptr) return;
  // Ageing comes before the new entry is added, so that one keeps its full life this step. Entries
  // at life 0 are not removed here.
  for (PcAfterImage::Entry& e : record->entries) {
    if (e.life > 0) --e.life;
  }
  if (RecordsThisStep(*record)) {
    while (record->entries.size() >= static_cast<size_t>(PcAfterImage::kMaxEntries)) {
      record->entries.erase(record->entries.begin());
    }
    const PLAYER_DATA& o = *record->owner;
    PcAfterImage::Entry e;
    e.x = o.ofs_x + o.pos_x;
    e.y = o.ofs_y + o.pos_y;
    e.facing = o.muki;
    e.life = record->type == kTypeEveryDelay ? static_cast<int16_t>(record->range + 1) : record->range;
    e.type = record->type;
    e.range = record->range;
    e.blend = record->blend;
    e.layer_mask = o.mrv6_layer_mask;
    e.colour = record->colour;
    e.anim[0] = static_cast<int16_t>(o.anim.pattern);
    e.anim[1] = static_cast<int16_t>(o.anim.blendPattern);
    e.anim[2] = static_cast<int16_t>(o.anim.frame);
    e.anim[3] = static_cast<int16_t>(o.anim.nextFrame);
    record->entries.push_back(e);
  }
  // Rises on steps that record nothing too, since the type 1 test is timed by it.
  ++record->count;
}

}  // namespace battle
