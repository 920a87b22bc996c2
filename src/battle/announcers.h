// The round announcers as the battle sees them: the KO announcement and the
// winner announcement, with what each says and whether it has ended. The
// finish sequence fills them in, builds them and waits for their ended
// flags. Their pictures and voices belong to the presentation, which is not
// built yet: until it is, an announcement simply lasts its length (the KO
// one second, the winner a second and a half) and then ends. The records are
// one block of the battle state image (block 12, 48 bytes, big-endian
// words).
//
// Game thread only.
#pragma once

#include <cstdint>

struct BtlKoAnnouncer {
  int32_t finisher = 0;  // the finishing move's value (0: an ordinary KO)
  int32_t variant = 0;   // 0 KO, 1 the match's last KO, 2/3 double KO, 4 time up, 7 none
  int32_t built = 0;
  int32_t done = 0;
  int32_t frames_left = 0;
};
struct BtlWinAnnouncer {
  int32_t kind = 0;      // 1 a side won, 4 nobody won
  int32_t side = 0;
  int32_t chara = 0;
  int32_t perfect = 0;
  int32_t started = 0;
  int32_t done = 0;
  int32_t frames_left = 0;
};
inline constexpr int32_t kKoAnnounceFrames = 60;
inline constexpr int32_t kWinAnnounceFrames = 90;
struct BtlAnnouncers {
  BtlKoAnnouncer ko;
  BtlWinAnnouncer win;
};
BtlAnnouncers& Btl_GetAnnouncers();
void BtlAnnounce_Reset();
// Builds the KO announcement from its record.
void CBtlAnnounce_Ko_Build();
// Starts the winner announcement from its record.
void CBtlAnnounce_Win_Start();
// One battle step of both: a running announcement ends when its time is up.
void BtlAnnounce_Step();

inline constexpr int32_t kBtlAnnouncersImageSize = 48;
int32_t BtlAnnounce_SaveState(uint8_t* out);
int32_t BtlAnnounce_LoadState(const uint8_t* in);
