// Public header of src/audio (namespace audio).
// The music list (two "bgm.txt" files, numbers 0..199) and the one global
// music player: load a number into a stream, start, pause, resume, stop,
// report what plays, and set the volume through the music fade and the
// mute rule. Callers usually do StopBgmIfPlaying, LoadBgm, StartBgm.
#pragma once

#include <cstdint>
#include <string>

namespace audio {

class CDSoundStreamBuffer;
class CSoundDevice;

constexpr int32_t kBgmCount = 200;

void LoadBgmList();
// Path = folder + file; false for numbers outside 0..199.
bool GetBgmInfo(int32_t n, std::string* path, double* loop_position, uint8_t* loop);
int32_t GetBgmVolume(int32_t n);
std::string GetBgmFileName(int32_t n);
bool IsBgmRecordable(int32_t n);
bool IsValidBgmNo(int32_t n);
// Turns '/' into '\' and maps names of the packed-music table.
std::string ResolvePackedBgmPath(const std::string& path);

bool LoadBgm(int32_t n);
void StartBgm();
void StopBgmIfPlaying();
void PauseBgm();
void StopAndFreeBgm();
void ReleaseBgmStream();
int32_t GetPlayingBgmNo();
int32_t GetCurrentBgmNo();
void SetBgmVolume(int32_t volume, int32_t scale);
int32_t GetBgmVolumeValue();
int32_t GetBgmScaleValue();
void SetBgmBufferVolume(int32_t volume);
void SetBgmLock(int32_t flag);
bool IsBgmLocked();
void SetBgmLoopOn();
void SetReservedBgmNo(int32_t n);
int32_t GetReservedBgmNo();
// The music stream, or null (the refill of a loopback test is driven through it).
CDSoundStreamBuffer* GetBgmStream();

// Mute rule shared by music and effects: sound is audible when the system's
// sound-in-attract setting is nonzero or the attract flag is clear. The scene
// dispatcher and the system settings feed the two inputs.
void SetSoundAttractFlag(int32_t flag);
// Reads the attract flag from its owner instead (null: the stored flag).
void SetSoundAttractSource(int32_t (*source)());
void SetSoundInAttractSetting(int32_t setting);
int32_t GetSoundInAttractSetting();
bool IsSoundAudible();
int32_t AudibleOr(int32_t value);

}  // namespace audio
