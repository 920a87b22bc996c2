// A single-player route: the list of battles (opponent, stage, music, boss
// and hidden battles, win demos, talk colour) that a side's battle
// information follows through arcade, score attack, time attack, story and
// boss rush. The battle-table reader fills it from the character's route
// file; the kind that needs no file is the one-entry default route.
#pragma once

#include <cstdint>

struct CBtlStageEntry {
  int32_t number = 0;      // 1-based position in the route
  int32_t bg = 0;          // stage number; -1 random
  int32_t bgm = -1;        // music number; -1 the usual one
  int32_t enemy = 0;       // opponent character; -1 random
  int32_t view_enemy = 0;  // character shown before the battle
  int32_t boss = 0;
  int32_t kakusi = 0;      // hidden battle
  int32_t windemo = 0;
  int32_t color = -1;
  int32_t demo = -1;
  int32_t enemy_type = -1;
  int32_t talk_color = 0;
  int32_t view_bg = 0;     // stage shown before the battle

  static constexpr int32_t kWords = 13;
  // Music, colour, demo and opponent kind -1, every other word 0.
  void Init() { *this = CBtlStageEntry{}; }
};

inline constexpr int32_t kBtlStageMaxEntries = 100;

struct CBtlStageTable {
  int32_t loaded = 0;
  int32_t count = 0;  // 0..100
  CBtlStageEntry entries[kBtlStageMaxEntries];

  // One cleared entry, count 1, loaded: the route kind that needs no file.
  void SetSingleDefault();
  // With n entries, n at least 3 and start below n - 1, the first n - 1
  // entries are reordered to start, start + 1, .., n - 2, 0, .., start - 1;
  // the last entry (the route's final battle) stays last and entries keep
  // their numbers.
  void Rotate(int32_t start);
};
