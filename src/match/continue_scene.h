// The continue scene's script driver: the script "./grpdat/Continue/continue.txt"
// (class "CScene_Continue", function table "SceneContinueFunc") draws the
// countdown; this side feeds it the credit line's remaining seconds, plays the
// count voices and the character's continue voices, and tells the scene when
// it is over.
#pragma once

#include <cstdint>
#include <memory>

#include "core/script_handle.h"

namespace audio { class CSoundEffect_Element; }

namespace match {

// Calls table.function() on the handle's VM and returns its integer result;
// `def` when the handle is unbound, the table or function is missing, or the
// result is not a number.
int32_t CallScriptIntFunction(core::CSqScriptHandle* handle, const char* table, const char* function, int32_t def);

class CScene_Continue {
 public:
  static constexpr int32_t kCounting = 0;
  static constexpr int32_t kDecided = 1;
  static constexpr int32_t kCountEnded = 10;
  // The three voices: 4100 (shown), 4101 (decided), 4102 (count over).
  static constexpr int32_t kVoiceShow = 0;
  static constexpr int32_t kVoiceDecide = 1;
  static constexpr int32_t kVoiceEnd = 2;

  CScene_Continue();
  ~CScene_Continue();

  // Calls "Finalize", releases the script, stops the music and drops the
  // shown and count-over voices (the decided one plays on); false when the
  // script was not running.
  bool Finalize();

  core::CSqScriptHandle script;
  int32_t running = 0;
  int32_t state = kCounting;
  int32_t last_count = -1;
  int32_t chara_no = 0;
  std::unique_ptr<audio::CSoundEffect_Element> voices[3];
};

CScene_Continue& GetContinueScene();

// Script and voice paths.
inline constexpr const char* kContinueScriptPath = "./grpdat/Continue/continue.txt";
inline constexpr const char* kContinueTable = "SceneContinueFunc";

// (Re)loads the script into the main script VM and the character's voices.
bool ContinueScene_Load();
void ContinueScene_SetChara(int32_t n);
void ContinueScene_Init(int32_t side);
// One frame; nonzero once the scene may end.
int32_t ContinueScene_UpdateScript(int32_t side);
void ContinueScene_SetDoContinue();
void ContinueScene_SetCount(int32_t n);
void ContinueScene_InitDecisionWind();
int32_t ContinueScene_GetConDecisionCnt();
void ContinueScene_Render();
int32_t ContinueScene_GetState();
// Stops, rewinds and deletes the voice held in the decided slot.
void StopContinueVoice();

}  // namespace match
