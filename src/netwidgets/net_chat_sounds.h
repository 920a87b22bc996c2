// Chat sounds of the network rooms (namespace netwidgets): the 39 sound
// sets read from "grpdat/Network/csv/chat_se/chat_se_%02d.csv" when the
// menu loads its resources (five sounds a set: id, file name), and the one
// loader thread that loads a requested sound into its requester's handle
// just before it plays. Set numbers and ids come from peers: anything out
// of range loads nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/csv_table.h"
#include "scene/scene_loader.h"

namespace audio {
class CSoundEffect_Manager;
}

namespace netwidgets {

inline constexpr int32_t kChatSoundSetCount = 39;
inline constexpr int32_t kChatSoundsPerSet = 5;
inline constexpr size_t kChatSoundNameMax = 63;

struct ChatSoundEntry {
  uint8_t used = 0;
  int32_t id = 0;
  std::string name;  // the sound file's base name, at most 63 bytes
};

class ChatSoundSets {
 public:
  // Every set from its file; a set whose file cannot be read stays empty.
  void LoadAll();
  bool LoadSet(int32_t set, const char* path);
  void LoadSetFromImage(int32_t set, const char* text, size_t size);
  // The name of the set's first entry with the id, or null.
  const char* FindChatSound(int32_t set, int32_t id) const;
  const ChatSoundEntry* Entry(int32_t set, int32_t i) const;
  void ReleaseSet(int32_t set);
  void ReleaseAll();

 private:
  struct Set {
    std::array<ChatSoundEntry, kChatSoundsPerSet> entries;
  };
  std::array<Set, kChatSoundSetCount> sets_;
};

// A loaded chat sound as the sound layer plays it.
class ChatSound {
 public:
  virtual ~ChatSound() = default;
  virtual void Play(int32_t value) = 0;
  // Stops and rewinds; the sound stays loaded.
  virtual void Stop() = 0;
};

// Makes a chat sound from its file's base name (".wav" is added), in the
// chat category with its volume; null when it cannot be loaded.
class ChatSoundFactory {
 public:
  virtual ~ChatSoundFactory() = default;
  virtual std::unique_ptr<ChatSound> Load(const std::string& name) = 0;
};

// The game's: an element of the sound-effect list, category 1.
class SeChatSoundFactory final : public ChatSoundFactory {
 public:
  explicit SeChatSoundFactory(audio::CSoundEffect_Manager& manager) : manager_(manager) {}
  std::unique_ptr<ChatSound> Load(const std::string& name) override;

 private:
  audio::CSoundEffect_Manager& manager_;
};

// The requester's holder of one chat sound.
struct NetSeHandle {
  std::unique_ptr<ChatSound> sound;
};
void NetSeHandle_Stop(NetSeHandle& handle);
void NetSeHandle_Release(NetSeHandle& handle);
void NetSeHandle_Play(NetSeHandle& handle, int32_t value);
// Release, then the set's sound of that id when there is one.
void NetSeHandle_Load(NetSeHandle& handle, const ChatSoundSets& sets, ChatSoundFactory& factory, int32_t set,
                      int32_t id);

struct ChatSoundRequest {
  int32_t flag = 0;  // the requester's own word
  int32_t set = -1;
  int32_t soundId = -1;
  NetSeHandle* target = nullptr;
};

// Loads one requested sound at a time. The requester leaves its handle
// alone while the thread runs.
class CNetworkSeLoadThread final : public scene::CSceneResourceThread {
 public:
  CNetworkSeLoadThread(const ChatSoundSets& sets, ChatSoundFactory& factory) : sets_(sets), factory_(factory) {}
  ~CNetworkSeLoadThread() override { Join(); }
  // False (the request kept as it was) while a load runs.
  bool StartChatSoundLoad(const ChatSoundRequest& request);
  const ChatSoundRequest& Request() const { return request_; }

 protected:
  int32_t Run() override;

 private:
  const ChatSoundSets& sets_;
  ChatSoundFactory& factory_;
  ChatSoundRequest request_;
};

}  // namespace netwidgets
