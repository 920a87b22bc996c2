// Menu items and menu lists.
//
// CSceneMenuItem is the one record behind dialog message lines, dialog
// choices and the entries of the pause, training, end-of-match and
// replay-save menus: a text, a second text (a description or a value), an
// id, a selection kind with its own sub-choices or numeric range, and an
// enabled flag. CSceneMenuList is a list of such items that owns them.
// Items are always built by copying a template the caller fills on the
// stack (CSceneMenuList::AddItem, CSceneMenuItem::Init).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scene {

// Selection kinds: negative = no selection; 0..2 choose among the
// sub-items; 3 chooses a number from 0 to the maximum.
inline constexpr int32_t kMenuKindNone = -1;
inline constexpr int32_t kMenuKindNumber = 3;

class CSceneMenuItem {
 public:
  CSceneMenuItem();
  ~CSceneMenuItem();
  CSceneMenuItem(const CSceneMenuItem&) = delete;
  CSceneMenuItem& operator=(const CSceneMenuItem&) = delete;

  // Deep copy of a template: texts, id, the five words, every sub-item, then
  // the selection when it fits the template's choices (0 otherwise), and
  // the font index last.
  void Init(const CSceneMenuItem& tmpl);

  // Stores a copy; null or empty stores nothing (the text reads null).
  void SetText(const char* text);
  void SetSecondText(const char* text);
  const char* GetText() const { return text_; }
  const char* GetSecondText() const { return text2_; }

  void SetId(int32_t id) { id_ = id; }
  void SetKind(int32_t kind) { kind_ = kind; }
  void SetSpareA(int32_t v) { spare_a_ = v; }
  void SetEnabled(int32_t enabled) { enabled_ = enabled; }
  void SetMaximum(int32_t maximum) { maximum_ = maximum; }
  void SetSpareB(int32_t v) { spare_b_ = v; }
  void SetFontIndex(int32_t font) { font_index_ = font; }
  int32_t GetId() const { return id_; }
  int32_t GetKind() const { return kind_; }
  int32_t GetSpareA() const { return spare_a_; }
  int32_t GetEnabled() const { return enabled_; }
  int32_t GetMaximum() const { return maximum_; }
  int32_t GetSpareB() const { return spare_b_; }
  int32_t GetFontIndex() const { return font_index_; }
  int32_t GetSelected() const { return selected_; }

  // Appends a deep copy of a template as a sub-item (templates get their
  // sub-choices this way).
  CSceneMenuItem* AddSubItem(const CSceneMenuItem& tmpl);
  size_t SubItemCount() const { return sub_items_.size(); }
  CSceneMenuItem* SubItem(size_t i) const { return i < sub_items_.size() ? sub_items_[i] : nullptr; }

  // Kinds 0..2: the number of sub-items; kind 3: maximum + 1; else 0.
  int32_t GetChildCount() const;
  // Kinds 0..2: the id of the selected sub-item (0 when out of range);
  // kind 3: the chosen number (0 beyond maximum + 1); else 0.
  int32_t GetSelectedId() const;
  // Kinds 0..2: selects the first sub-item with that id (unchanged when
  // none has it); kind 3: the number itself.
  void SelectById(int32_t id);
  // Selects n when it is a valid choice, else 0; answers the child count.
  int32_t SetChoice(int32_t n);

  // Frees both texts and every sub-item; id -1, kind 0, selected 0.
  void Free();
  // Free, and the sub-item vector gives its memory back.
  void Destroy();

 private:
  int32_t font_index_ = 0;
  char* text_ = nullptr;
  char* text2_ = nullptr;
  int32_t id_ = -1;
  int32_t kind_ = 0;
  int32_t spare_a_ = -1;
  int32_t enabled_ = 1;
  int32_t maximum_ = 0;
  int32_t spare_b_ = 0;
  int32_t selected_ = 0;
  std::vector<CSceneMenuItem*> sub_items_;  // owned
};

// Second-text setter under the name the menus use.
void SceneText_Set(CSceneMenuItem* item, const char* text);

class CSceneMenuList {
 public:
  CSceneMenuList() = default;
  ~CSceneMenuList() { Release(); }
  CSceneMenuList(const CSceneMenuList&) = delete;
  CSceneMenuList& operator=(const CSceneMenuList&) = delete;

  // A new item built from the template, appended; answers it.
  CSceneMenuItem* AddItem(const CSceneMenuItem& tmpl);
  // Index of the first item with that id, -1 when absent.
  int32_t FindById(int32_t id) const;
  // Destroys every item and empties the list.
  void Clear();
  // Clear, and the vector gives its memory back.
  void Release();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  CSceneMenuItem* At(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < items_.size() ? items_[static_cast<size_t>(i)] : nullptr;
  }
  size_t Capacity() const { return items_.capacity(); }

 private:
  std::vector<CSceneMenuItem*> items_;  // owned
};

// The item with that id, or null.
CSceneMenuItem* SceneMenuEntryList_FindById(const CSceneMenuList& list, int32_t id);
// Element i of an integer table (0 outside it).
int32_t IntTable_Get(const std::vector<int32_t>& table, size_t i);

}  // namespace scene
