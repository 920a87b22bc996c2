// src/talk (namespace talk): where a talk's script lives.
//
// Every talk is one text file under "BattleRes/talk/script". The path is
// made from the mode kind, the character's short name, a two-digit
// situation code and, when given, a number and a variant; the entry points
// try one or two such paths and take the first that exists. Building a path
// opens nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talk {

inline constexpr const char* kTalkScriptFolder = "BattleRes/talk/script";

// Situation codes of the file names.
inline constexpr int32_t kTalkCodeMode = 0;
inline constexpr int32_t kTalkCodePreBattle = 40;
inline constexpr int32_t kTalkCodePreBattleAlt = 41;
inline constexpr int32_t kTalkCodeStage = 50;
inline constexpr int32_t kTalkCodeStageAlt = 51;
inline constexpr int32_t kTalkCodePostBattle = 60;
inline constexpr int32_t kTalkCodePostBattleAlt = 61;
inline constexpr int32_t kTalkCodeEnding80 = 80;
inline constexpr int32_t kTalkCodeEnding90 = 90;
inline constexpr int32_t kTalkCodeAfterLastPicture = 95;

// Mode kinds with paths of their own: the story (5) names its scripts by its
// route table instead, and boss rush (6) has a folder and a prefix.
inline constexpr int32_t kTalkKindStory = 5;
inline constexpr int32_t kTalkKindBossRush = 6;

// The short form ("<name>/talk_<name>_40.txt") and the numbered form
// ("<name>/talk_<name>_40_03.txt") for a character's short name. A kind
// without scripts of its own per character writes "" and answers false.
// A variant other than -1 picks the sub-folder "<name>_<variant>" and
// repeats the variant in the file name; boss rush ignores the variant.
bool BuildTalkScriptPathForName(int32_t kind, const std::string& name, int32_t code, int32_t variant,
                                std::string* out);
bool BuildTalkScriptPathNumberedForName(int32_t kind, const std::string& name, int32_t code, int32_t number,
                                        int32_t variant, std::string* out);

// The same by character number: its short name from the character table
// (an invalid number gives the empty name; the path is still built, and
// then fails the existence test).
bool BuildTalkScriptPath(int32_t kind, int32_t chara, int32_t code, int32_t variant, std::string* out);
bool BuildTalkScriptPathNumbered(int32_t kind, int32_t chara, int32_t code, int32_t number, int32_t variant,
                                 std::string* out);

// What every caller uses: the story kind gives false and leaves `out` as
// it was; number -1 gives the short form, any other the numbered one.
bool BuildSituationTalkPath(int32_t code, int32_t kind, int32_t chara, int32_t number, int32_t variant,
                            std::string* out);

// The image of one whole script file, with a 0 byte behind its text so that
// it reads as one string. Loading frees the old text first, so a failed load
// leaves it empty.
class CTalkScriptFileData {
 public:
  virtual ~CTalkScriptFileData() = default;
  bool LoadFile(const char* path);
  virtual void Free();
  // Appends bytes behind the text (the includes); the 0 byte stays last.
  void Append(const char* bytes, size_t count);
  const char* Buffer() const { return bytes_.empty() ? nullptr : bytes_.data(); }
  uint32_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

 private:
  std::vector<char> bytes_;
  uint32_t size_ = 0;
};

}  // namespace talk
