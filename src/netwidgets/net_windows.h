// Message and information windows of the network menus (namespace
// netwidgets): the message box that slides in from the right and leaves
// after a time or on request (`CNetworkMessageWindow`), the same look over
// a battle or training while a match is waited for (`CMatchWindow`), the
// three-line information box at the bottom of the menu screens with its
// text looked up by key (`CNetworkInfoWindow`, `CNetMenuTextSource`), and
// the player information board's frame (`CPlayerInfoWindow`).
//
// Their frames are built from the resource set's pattern sets (the menu's
// part data, set 1; the window parts, set 4): nothing is read from a file
// on the game thread. Every text a window shows is its own copy, so a
// table unloaded under it (a match starting) leaves nothing dangling.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netwidgets/movers.h"
#include "scene/part_anime_manager.h"

namespace netwidgets {

class NetworkText;
class CNetworkMenuResourceData;
class NetworkMenuTextCells;
class NetworkCsvTables;

// Two or more bytes beginning "//".
bool IsNetTextComment(const char* text);
bool IsNetTextNonEmpty(const char* text);

// Texts of the menu information tables by kind: 0 root_menu_info.csv
// (keys 0..7, 5 and 6 read each other's entry), 1 the ranked setting
// menu's (keys 0..7, a cell a variant), 2 the ranked search modes, 3 the
// player-match root menu's, 4 the player-match search menu's (keys 0..9),
// 5 the create menu's (keys 0..15). A missing cell or key out of range is
// "", a kind above 5 (or below 0) null.
class CNetMenuTextSource {
 public:
  CNetMenuTextSource(const NetworkMenuTextCells& cells, const NetworkCsvTables& tables)
      : cells_(cells), tables_(tables) {}
  void SetKind(int32_t kind) { kind_ = kind; }
  int32_t Kind() const { return kind_; }
  const char* GetText(int32_t key, int32_t cell) const;
  bool HasText(int32_t key) const;
  // Cell 0 when it holds a text (it serves every variant), else the
  // variant's own cell; null for a comment.
  const char* GetNetTextSkipComment(int32_t key, int32_t variant) const;

 private:
  const NetworkMenuTextCells& cells_;
  const NetworkCsvTables& tables_;
  int32_t kind_ = 0;
};

class CNetworkMessageWindow {
 public:
  CNetworkMessageWindow(NetworkText& text, CNetworkMenuResourceData& resources);
  ~CNetworkMessageWindow();
  CNetworkMessageWindow(const CNetworkMessageWindow&) = delete;
  CNetworkMessageWindow& operator=(const CNetworkMessageWindow&) = delete;

  enum State : int32_t { kIdle = 0, kIn = 1, kShown = 2, kOut = 3, kHidden = 4 };
  // Kind 0 leaves after 180 shown frames, 1 on the close request, any
  // other stays until its owner closes or hides it. Null texts are empty.
  void Open(int32_t kind, const char* title, const char* second, int32_t layer);
  // True while sliding in, shown or sliding out (as the frame began).
  bool Update();
  void Draw();
  void Close();
  void RequestClose() { closeRequest_ = true; }
  void Hide();
  void EnterShown();
  void Restart();
  void Reset();
  void ReleaseTexts();
  void Release();

  int32_t state() const { return state_; }
  bool active() const { return active_; }
  int32_t textStep() const { return textStep_; }
  // Where the text was drawn last (x of its left end), -1 when not.
  int32_t lastTextX() const { return lastTextX_; }

 private:
  void StartSlideOut();
  void BuildFrames();

  NetworkText& text_;
  CNetworkMenuResourceData& resources_;
  int32_t state_ = 0;
  int32_t kind_ = 0;
  CDestinationMover mover_;
  int32_t shownCounter_ = 0;
  std::string title_;
  std::string second_;
  int32_t layer_ = 0;
  bool shown_ = false;
  bool closeRequest_ = false;
  bool active_ = false;
  int32_t textStep_ = 0;
  int32_t lastTextX_ = -1;
  scene::CPaniData_AnimeManager set_;
  scene::CPaniData_Anime* twoLine_ = nullptr;
  scene::CPaniData_Anime* oneLine_ = nullptr;
};

class CMatchWindow {
 public:
  CMatchWindow(NetworkText& text, CNetworkMenuResourceData& resources, const NetworkMenuTextCells& cells);
  ~CMatchWindow();
  CMatchWindow(const CMatchWindow&) = delete;
  CMatchWindow& operator=(const CMatchWindow&) = delete;

  // A negative duration stays until Close; the 4 frames of the entrance
  // are added to any other.
  void Open(const char* title, const char* second, const char* alternative, int32_t duration);
  void Update();
  void Draw(bool alternative);
  void Close();
  void Reset();
  // The training wait's prompt: entries 0, 5 and 6, no time limit.
  void OpenWaitPrompt();
  // A matching result: 19 entry 1, 20 entry 2, 22 and 24 entry 3, else 4;
  // 300 frames.
  void OpenResultNotice(int32_t code);

  int32_t state() const { return state_; }
  int32_t slide() const { return slide_; }
  int32_t timer() const { return timer_; }
  bool showsTwoLines(bool alternative) const;

 private:
  std::string Entry(int32_t i) const;

  NetworkText& text_;
  CNetworkMenuResourceData& resources_;
  const NetworkMenuTextCells& cells_;
  int32_t state_ = 0;
  std::string title_;
  std::string second_, alternative_;
  bool hasSecond_ = false, hasAlternative_ = false;
  int32_t timer_ = 0;
  int32_t slide_ = 0;
  scene::CPaniData_AnimeManager set_;
  scene::CPaniData_Anime* twoLine_ = nullptr;
  scene::CPaniData_Anime* oneLine_ = nullptr;
};

class CNetworkInfoWindow {
 public:
  CNetworkInfoWindow(NetworkText& text, CNetworkMenuResourceData& resources, const NetworkMenuTextCells& cells,
                     const NetworkCsvTables& tables);
  ~CNetworkInfoWindow();
  CNetworkInfoWindow(const CNetworkInfoWindow&) = delete;
  CNetworkInfoWindow& operator=(const CNetworkInfoWindow&) = delete;

  // The text looked up (null: nothing to draw).
  const char* Open(int32_t table_kind, int32_t key, int32_t variant);
  void Draw(int32_t layer);
  void DrawLow(int32_t layer);
  bool Update();
  void SetText(int32_t key, int32_t variant);
  void ClearText() { hasText_ = false; }
  void SetHidden(bool hidden) { hidden_ = hidden; }
  void LoadAnime();
  void ReleaseAnime();
  void Close();
  void Clear();

  bool HasText() const { return hasText_; }
  const std::string& Text() const { return shown_; }
  bool IsLoaded() const { return loaded_; }
  int32_t x = 0, y = 0, width = 0;

 private:
  void DrawAt(int32_t text_layer, int32_t frame_layer);

  NetworkText& text_;
  CNetworkMenuResourceData& resources_;
  int32_t tableKind_ = 0;
  int32_t variant_ = 0;
  int32_t key_ = 0;
  bool hidden_ = false;
  bool hasText_ = false;
  std::string shown_;
  CNetMenuTextSource source_;
  scene::CPaniData_AnimeManager set_;
  bool loaded_ = false;
};

class CPlayerInfoWindow {
 public:
  explicit CPlayerInfoWindow(CNetworkMenuResourceData& resources) : resources_(resources) {}
  ~CPlayerInfoWindow() { Release(); }
  void Load();
  void Draw(int32_t layer);
  void Release();
  bool IsLoaded() const { return loaded_; }

 private:
  CNetworkMenuResourceData& resources_;
  scene::CPaniData_AnimeManager set_;
  bool loaded_ = false;
};

// The plate under a title of the player information board ("Parts", the
// menu parts' cell network_playerinfo100), drawn with its left end where
// it is placed. Loading again rebuilds it; a plate that is not loaded (or
// whose parts are not there) draws nothing and its title goes on alone.
class PlayerInfoParts {
 public:
  explicit PlayerInfoParts(CNetworkMenuResourceData& resources) : resources_(resources) {}
  ~PlayerInfoParts() { Release(); }
  PlayerInfoParts(const PlayerInfoParts&) = delete;
  PlayerInfoParts& operator=(const PlayerInfoParts&) = delete;
  void Load();
  // True when the plate was given to the draw list.
  bool Draw(int32_t x, int32_t y, int32_t layer);
  void Release();
  bool IsLoaded() const { return loaded_; }

 private:
  CNetworkMenuResourceData& resources_;
  scene::CPaniData_AnimeManager set_;
  bool loaded_ = false;
};

}  // namespace netwidgets
