#include "battle/announcers.h"

#include <initializer_list>

#include "core/byte_order.h"

namespace {
BtlAnnouncers g_announcers;

template <class Fn>
void Words(BtlAnnouncers& a, Fn fn) {
  int32_t* words[12] = {&a.ko.finisher, &a.ko.variant, &a.ko.built,   &a.ko.done,     &a.ko.frames_left,
                        &a.win.kind,    &a.win.side,    &a.win.chara,   &a.win.perfect, &a.win.started,
                        &a.win.done,    &a.win.frames_left};
  for (int32_t i = 0; i < 12; ++i) fn(i, words[i]);
}
}  // namespace

BtlAnnouncers& Btl_GetAnnouncers() { return g_announcers; }
void BtlAnnounce_Reset() { g_announcers = BtlAnnouncers{}; }

void CBtlAnnounce_Ko_Build() {
  g_announcers.ko.built = 1;
  g_announcers.ko.done = 0;
  g_announcers.ko.frames_left = kKoAnnounceFrames;
}

void CBtlAnnounce_Win_Start() {
  g_announcers.win.started = 1;
  g_announcers.win.done = 0;
  g_announcers.win.frames_left = kWinAnnounceFrames;
}

void BtlAnnounce_Step() {
  for (auto* a : {&g_announcers.ko.frames_left, &g_announcers.win.frames_left}) {
    if (*a > 0) --*a;
  }
  if (g_announcers.ko.built != 0 && g_announcers.ko.frames_left == 0) g_announcers.ko.done = 1;
  if (g_announcers.win.started != 0 && g_announcers.win.frames_left == 0) g_announcers.win.done = 1;
}

int32_t BtlAnnounce_SaveState(uint8_t* out) {
  Words(g_announcers, [out](int32_t i, int32_t* w) { PutBe32(out + 4 * i, static_cast<uint32_t>(*w)); });
  return kBtlAnnouncersImageSize;
}

int32_t BtlAnnounce_LoadState(const uint8_t* in) {
  Words(g_announcers, [in](int32_t i, int32_t* w) { *w = static_cast<int32_t>(GetBe32(in + 4 * i)); });
  return kBtlAnnouncersImageSize;
}
