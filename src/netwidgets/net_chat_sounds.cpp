/*
 * Keeps a table of chat sound names by set and id, and turns one entry into a playable sound on a
 * loader thread. LoadAll fills the table from the CSV files; StartChatSoundLoad stores a request
 * and starts the thread, whose Run looks the name up and has the factory build the sound into the
 * requester's handle. The thread reads the table by reference, so the sets must not be reloaded or
 * released while a load runs.
 */
#include "netwidgets/net_chat_sounds.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/se_manager.h"
#include "core/game_file.h"

namespace netwidgets {

namespace {

constexpr const char* kChatSetPattern = "grpdat/Network/csv/chat_se/chat_se_%02d.csv";
constexpr int16_t kChatCategory = 1;

class SeChatSound final : public ChatSound {
 public:
  explicit SeChatSound(std::unique_ptr<audio::CSoundEffect_Element> element) : element_(std::move(element)) {}
  // The value is the requester's own word; a chat sound carries no
  // rollback identity, so no play record is kept.
  void Play(int32_t) override {
    if (element_->buffer) element_->Play(nullptr);
  }
  void Stop() override {
    if (element_->buffer) element_->StopAndRewind();
  }

 private:
  std::unique_ptr<audio::CSoundEffect_Element> element_;
};

}  // namespace

bool ChatSoundSets::LoadSet(int32_t set, const char* path) {
  if (set < 0 || set >= kChatSoundSetCount) return false;
  // Emptied before the read, so a failed read leaves the set empty and not with its former sounds.
  ReleaseSet(set);
  std::vector<uint8_t> image;
  if (!core::ReadGameFileWhole(path, &image)) {
    std::fprintf(stderr, "network menu: the chat sound list %s cannot be read; its sounds are left out\n", path);
    return false;
  }
  LoadSetFromImage(set, reinterpret_cast<const char*>(image.data()), image.size());
  return true;
}

void ChatSoundSets::LoadSetFromImage(int32_t set, const char* text, size_t size) {
  if (set < 0 || set >= kChatSoundSetCount || size > UINT32_MAX) return;
  ReleaseSet(set);
  const core::CCsvTable csv(text, static_cast<uint32_t>(size));
  for (uint32_t i = 0; i < csv.GetRowCount() && i < static_cast<uint32_t>(kChatSoundsPerSet); ++i) {
    const char* id = csv.GetCell(0, i);
    const char* name = csv.GetCell(1, i);
    // A row without an id or a name ends the set.
    if (id == nullptr || name == nullptr) break;
    // The set ends at an overlong name, it does not skip it: if row 2 is too long, rows 0 and 1
    // stay and rows 3 and 4 are never looked at.
    if (std::string(name).size() > kChatSoundNameMax) {
      std::fprintf(stderr, "network menu: chat sound set %d, row %u: the sound name is longer than %zu bytes; "
                   "the set ends there\n", static_cast<int>(set), i, kChatSoundNameMax);
      break;
    }
    ChatSoundEntry& e = sets_[static_cast<size_t>(set)].entries[i];
    e.used = 1;
    // atoi gives 0 for text that does not start with a number, so such a row is found under id 0.
    e.id = std::atoi(id);
    e.name = name;
  }
}

void ChatSoundSets::LoadAll() {
  for (int32_t s = 0; s < kChatSoundSetCount; ++s) {
    char path[64];
    // Set 7 becomes chat_se_07.csv; the whole path takes 41 characters and fits the buffer.
    std::snprintf(path, sizeof path, kChatSetPattern, static_cast<int>(s));
    LoadSet(s, path);
  }
}

const char* ChatSoundSets::FindChatSound(int32_t set, int32_t id) const {
  if (set < 0 || set >= kChatSoundSetCount) return nullptr;
  // Unused entries also have id 0, so without the used test a search for id 0 could return an
  // empty name. The returned pointer belongs to the entry and ends with a release or reload of the
  // set.
  for (const ChatSoundEntry& e : sets_[static_cast<size_t>(set)].entries)
    if (e.used && e.id == id) return e.name.c_str();
  return nullptr;
}

const ChatSoundEntry* ChatSoundSets::Entry(int32_t set, int32_t i) const {
  if (set < 0 || set >= kChatSoundSetCount || i < 0 || i >= kChatSoundsPerSet) return nullptr;
  return &sets_[static_cast<size_t>(set)].entries[static_cast<size_t>(i)];
}

void ChatSoundSets::ReleaseSet(int32_t set) {
  if (set < 0 || set >= kChatSoundSetCount) return;
  for (ChatSoundEntry& e : sets_[static_cast<size_t>(set)].entries) e = ChatSoundEntry{};
}

void ChatSoundSets::ReleaseAll() {
  for (int32_t s = 0; s < kChatSoundSetCount; ++s) ReleaseSet(s);
}

std::unique_ptr<ChatSound> SeChatSoundFactory::Load(const std::string& name) {
  std::unique_ptr<audio::CSoundEffect_Element> element = audio::CSoundEffect_Element::Create(&manager_);
  if (!element || !element->LoadFile(name)) {
    std::fprintf(stderr, "network menu: the chat sound %s cannot be loaded\n", name.c_str());
    return nullptr;
  }
  element->category = kChatCategory;
  // The category is set first so that the volume is applied with the chat category already in
  // place.
  element->ApplyVolume();
  return std::make_unique<SeChatSound>(std::move(element));
}

void NetSeHandle_Stop(NetSeHandle& handle) {
  if (handle.sound) handle.sound->Stop();
}

void NetSeHandle_Release(NetSeHandle& handle) {
  NetSeHandle_Stop(handle);
  handle.sound.reset();
}

void NetSeHandle_Play(NetSeHandle& handle, int32_t value) {
  if (handle.sound) handle.sound->Play(value);
}

void NetSeHandle_Load(NetSeHandle& handle, const ChatSoundSets& sets, ChatSoundFactory& factory, int32_t set,
                      int32_t id) {
  // The old sound goes before the lookup, so an unknown set or id, or a failed load, leaves the
  // handle empty and a later NetSeHandle_Play does nothing.
  NetSeHandle_Release(handle);
  const char* name = sets.FindChatSound(set, id);
  if (name != nullptr) handle.sound = factory.Load(name);
}

bool CNetworkSeLoadThread::StartChatSoundLoad(const ChatSoundRequest& request) {
  if (IsRunning()) return false;
  // Stored before Start because Run reads request_ on the new thread; the IsRunning test above
  // keeps a running load's request from being overwritten.
  request_ = request;
  Start();
  return true;
}

int32_t CNetworkSeLoadThread::Run() {
  if (request_.target != nullptr) NetSeHandle_Load(*request_.target, sets_, factory_, request_.set, request_.soundId);
  SetDone();
  return 1;
}

}  // namespace netwidgets
