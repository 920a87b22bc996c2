/*
 * Holds the text records behind the menus and the lists that own them. A caller fills a template;
 * adding it makes a heap copy of its texts and, with Init and AddSubItem calling each other, of
 * the whole tree below it, so the template can go afterwards. Items are held by pointer, so one
 * handed out stays valid while its list grows, until its owner frees it.
 */
#include "scene/scene_menu.h"

#include <cstring>

namespace scene {

namespace {

// Null and empty both give null, so a reader tests the pointer alone. Otherwise the n + 1 bytes
// take the terminator along, and the caller frees the array with delete[].
char* CopyText(const char* text) {
  if (text == nullptr || text[0] == '\0') return nullptr;
  const size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

void ReplaceText(char** slot, const char* text) {
  // The new copy is made first: text may point into the old one.
  char* copy = CopyText(text);
  delete[] *slot;
  *slot = copy;
}

}  // namespace

CSceneMenuItem::CSceneMenuItem() = default;

CSceneMenuItem::~CSceneMenuItem() { Destroy(); }

void CSceneMenuItem::Init(const CSceneMenuItem& tmpl) {
  if (&tmpl == this) return;
  SetText(tmpl.text_);
  SetSecondText(tmpl.text2_);
  id_ = tmpl.id_;
  kind_ = tmpl.kind_;
  spare_a_ = tmpl.spare_a_;
  enabled_ = tmpl.enabled_;
  maximum_ = tmpl.maximum_;
  spare_b_ = tmpl.spare_b_;
  for (const CSceneMenuItem* sub : tmpl.sub_items_) AddSubItem(*sub);
  // GetChildCount reads the kind, the maximum and the sub-items, so the selection can be checked
  // only once those are copied. For the number kind with maximum 5 there are 6 choices: 5 is kept,
  // 6 becomes 0.
  const int32_t children = GetChildCount();
  selected_ = (tmpl.selected_ >= 0 && tmpl.selected_ < children) ? tmpl.selected_ : 0;
  font_index_ = tmpl.font_index_;
}

void CSceneMenuItem::SetText(const char* text) { ReplaceText(&text_, text); }
void CSceneMenuItem::SetSecondText(const char* text) { ReplaceText(&text2_, text); }
void SceneText_Set(CSceneMenuItem* item, const char* text) {
  if (item != nullptr) item->SetSecondText(text);
}

CSceneMenuItem* CSceneMenuItem::AddSubItem(const CSceneMenuItem& tmpl) {
  auto* item = new CSceneMenuItem();
  // The copy is finished before it is appended, so adding an item to itself copies just the
  // sub-items it had before.
  item->Init(tmpl);
  sub_items_.push_back(item);
  return item;
}

int32_t CSceneMenuItem::GetChildCount() const {
  if (kind_ < 0) return 0;
  if (kind_ <= 2) return static_cast<int32_t>(sub_items_.size());
  if (kind_ == kMenuKindNumber) return maximum_ + 1;
  return 0;
}

int32_t CSceneMenuItem::GetSelectedId() const {
  if (kind_ >= 0 && kind_ <= 2) {
    if (selected_ >= 0 && static_cast<size_t>(selected_) < sub_items_.size())
      return sub_items_[static_cast<size_t>(selected_)]->id_;
    return 0;
  }
  if (kind_ == kMenuKindNumber) return selected_ <= maximum_ + 1 ? selected_ : 0;
  return 0;
}

void CSceneMenuItem::SelectById(int32_t id) {
  if (kind_ >= 0 && kind_ <= 2) {
    for (size_t i = 0; i < sub_items_.size(); ++i) {
      if (sub_items_[i]->id_ == id) {
        selected_ = static_cast<int32_t>(i);
        return;
      }
    }
  } else if (kind_ == kMenuKindNumber) {
    selected_ = id;
  }
}

int32_t CSceneMenuItem::SetChoice(int32_t n) {
  const int32_t children = GetChildCount();
  selected_ = (n >= 0 && n < children) ? n : 0;
  return children;
}

void CSceneMenuItem::Free() {
  delete[] text_;
  delete[] text2_;
  text_ = text2_ = nullptr;
  id_ = -1;
  kind_ = 0;
  selected_ = 0;
  for (CSceneMenuItem* sub : sub_items_) delete sub;  // each frees its own
  sub_items_.clear();
}

void CSceneMenuItem::Destroy() {
  Free();
  // clear keeps the capacity; the swap hands the buffer to an empty temporary, which frees it at
  // the end of the statement.
  std::vector<CSceneMenuItem*>().swap(sub_items_);
}

CSceneMenuItem* CSceneMenuList::AddItem(const CSceneMenuItem& tmpl) {
  auto* item = new CSceneMenuItem();
  item->Init(tmpl);
  items_.push_back(item);
  return item;
}

int32_t CSceneMenuList::FindById(int32_t id) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->GetId() == id) return static_cast<int32_t>(i);
  return -1;
}

void CSceneMenuList::Clear() {
  for (CSceneMenuItem* item : items_) delete item;
  items_.clear();
}

void CSceneMenuList::Release() {
  Clear();
  std::vector<CSceneMenuItem*>().swap(items_);
}

CSceneMenuItem* SceneMenuEntryList_FindById(const CSceneMenuList& list, int32_t id) {
  return list.At(list.FindById(id));
}

int32_t IntTable_Get(const std::vector<int32_t>& table, size_t i) { return i < table.size() ? table[i] : 0; }

}  // namespace scene
