// Menu items and lists: deep copies of templates, selections by kind,
// clearing frees every nested item.
#include "scene/scene_menu.h"

#include <gtest/gtest.h>

#include <string>

using namespace scene;

namespace {

// A template with n sub-choices of ids 10, 11, ...
void FillChoices(CSceneMenuItem* tmpl, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    CSceneMenuItem sub;
    sub.SetText(("choice" + std::to_string(i)).c_str());
    sub.SetId(10 + i);
    // The local sub dies at the end of each pass, yet tests read these ids from tmpl later, so
    // AddSubItem has to keep its own copy.
    tmpl->AddSubItem(sub);
  }
}

TEST(SceneMenuItem, ConstructorDefaults) {
  CSceneMenuItem item;
  EXPECT_EQ(item.GetFontIndex(), 0);
  EXPECT_EQ(item.GetText(), nullptr);
  EXPECT_EQ(item.GetSecondText(), nullptr);
  EXPECT_EQ(item.GetId(), -1);
  EXPECT_EQ(item.GetKind(), 0);
  EXPECT_EQ(item.GetSpareA(), -1);
  EXPECT_EQ(item.GetEnabled(), 1);
  EXPECT_EQ(item.GetMaximum(), 0);
  EXPECT_EQ(item.GetSelected(), 0);
  EXPECT_EQ(item.SubItemCount(), 0u);
}

TEST(SceneMenuItem, InitCopiesDeeplyAndChecksTheSelection) {
  struct Case {
    int32_t kind, maximum, children, template_selected, expected;
  };
  const Case cases[] = {
      {0, 0, 3, 5, 0},   // selected 5 with three sub-items gives 0
      {0, 0, 3, 2, 2},
      {1, 0, 3, -1, 0},
      {3, 9, 0, 9, 9},   // numbers 0..9
      {3, 9, 0, 10, 0},
      {-1, 0, 2, 1, 0},  // no selection at all
  };
  for (const Case& c : cases) {
    CSceneMenuItem tmpl;
    tmpl.SetText("title");
    tmpl.SetSecondText("value");
    tmpl.SetId(7);
    tmpl.SetKind(c.kind);
    tmpl.SetMaximum(c.maximum);
    tmpl.SetSpareB(4);
    tmpl.SetFontIndex(2);
    FillChoices(&tmpl, c.children);
    // The selection is set on a kind that accepts any number, then the
    // kind under test is restored.
    const int32_t kind = tmpl.GetKind();
    // Number kind takes the value itself, where a list would look for a sub-item with that id. The
    // maximum of 100 lets a selection through that the case's own limit forbids: in the fifth case
    // 10 goes in here, the maximum drops back to 9, and Init must then turn the 10 into 0.
    tmpl.SetKind(kMenuKindNumber);
    tmpl.SetMaximum(100);
    tmpl.SelectById(c.template_selected);
    tmpl.SetKind(kind);
    tmpl.SetMaximum(c.maximum);

    CSceneMenuItem item;
    item.Init(tmpl);
    EXPECT_EQ(item.GetSelected(), c.expected) << c.kind << "/" << c.template_selected;
    EXPECT_STREQ(item.GetText(), "title");
    EXPECT_NE(item.GetText(), tmpl.GetText());  // a copy of its own
    EXPECT_STREQ(item.GetSecondText(), "value");
    EXPECT_EQ(item.GetId(), 7);
    EXPECT_EQ(item.GetSpareB(), 4);
    EXPECT_EQ(item.GetFontIndex(), 2);
    // Stops the test on a wrong count, because the loop below dereferences each sub-item. The
    // count holds for kind -1 too: its two sub-items are copied although nothing can be selected.
    ASSERT_EQ(item.SubItemCount(), static_cast<size_t>(c.children));
    for (int32_t i = 0; i < c.children; ++i) {
      EXPECT_NE(item.SubItem(static_cast<size_t>(i)), tmpl.SubItem(static_cast<size_t>(i)));
      EXPECT_EQ(item.SubItem(static_cast<size_t>(i))->GetId(), 10 + i);
    }
  }
}

TEST(SceneMenuItem, ChildCountSelectedIdAndChoiceByKind) {
  CSceneMenuItem list;
  FillChoices(&list, 3);
  EXPECT_EQ(list.GetChildCount(), 3);
  // Ids run from 10 and indexes from 0, so id 12 is index 2; GetSelected gives the index,
  // GetSelectedId the id.
  list.SelectById(12);
  EXPECT_EQ(list.GetSelected(), 2);
  EXPECT_EQ(list.GetSelectedId(), 12);
  list.SelectById(99);  // no such id: unchanged
  EXPECT_EQ(list.GetSelected(), 2);
  // SetChoice returns the number of choices, not the new selection, so the valid call with 1 below
  // returns 3 as well.
  EXPECT_EQ(list.SetChoice(3), 3);  // out of range selects 0
  EXPECT_EQ(list.GetSelected(), 0);
  EXPECT_EQ(list.SetChoice(1), 3);
  EXPECT_EQ(list.GetSelectedId(), 11);

  CSceneMenuItem number;
  number.SetKind(kMenuKindNumber);
  number.SetMaximum(9);
  // A number counts its values from 0 up to and including the maximum, so 9 gives ten.
  EXPECT_EQ(number.GetChildCount(), 10);
  EXPECT_EQ(number.SetChoice(10), 10);
  EXPECT_EQ(number.GetSelected(), 0);
  number.SelectById(9);
  EXPECT_EQ(number.GetSelectedId(), 9);
  number.SelectById(10);  // maximum + 1 still reads back
  EXPECT_EQ(number.GetSelectedId(), 10);
  // One step further than the tolerated 10: the id reads back as 0, not as the earlier selection.
  number.SelectById(11);
  EXPECT_EQ(number.GetSelectedId(), 0);

  CSceneMenuItem plain;
  plain.SetKind(kMenuKindNone);
  FillChoices(&plain, 2);
  EXPECT_EQ(plain.GetChildCount(), 0);
  EXPECT_EQ(plain.GetSelectedId(), 0);
  // The two sub-items are still stored, but a kind with no meaning for the count reports none.
  plain.SetKind(7);
  EXPECT_EQ(plain.GetChildCount(), 0);
}

TEST(SceneMenuItem, EmptyTextsStoreNothingAndFreeResets) {
  CSceneMenuItem item;
  item.SetText("");
  EXPECT_EQ(item.GetText(), nullptr);
  item.SetText("a");
  // The argument points into the item's own text, so SetText must not release the old text before
  // it has copied it.
  item.SetText(item.GetText());  // replacing a text by itself keeps it
  EXPECT_STREQ(item.GetText(), "a");
  SceneText_Set(&item, "b");
  EXPECT_STREQ(item.GetSecondText(), "b");
  SceneText_Set(&item, nullptr);
  EXPECT_EQ(item.GetSecondText(), nullptr);
  // Moves the fields off their defaults first, otherwise the checks after Free would pass even if
  // it reset nothing.
  item.SetId(3);
  item.SetKind(2);
  FillChoices(&item, 2);
  item.SetChoice(1);
  item.Free();
  EXPECT_EQ(item.GetText(), nullptr);
  EXPECT_EQ(item.GetId(), -1);
  EXPECT_EQ(item.GetKind(), 0);
  EXPECT_EQ(item.GetSelected(), 0);
  EXPECT_EQ(item.SubItemCount(), 0u);
}

TEST(SceneMenuList, AddFindClearAndRelease) {
  CSceneMenuList list;
  for (int32_t id : {4, 8, 8, 15}) {
    CSceneMenuItem tmpl;
    tmpl.SetId(id);
    FillChoices(&tmpl, 2);
    // Nested choices of choices: clearing must free every level (the
    // sanitizer reports anything left behind).
    CSceneMenuItem nested;
    FillChoices(&nested, 2);
    // Lands at index 2, after the two plain choices, and is filled beforehand because the template
    // takes a copy.
    tmpl.AddSubItem(nested);
    list.AddItem(tmpl);
  }
  EXPECT_EQ(list.Count(), 4);
  // Id 8 is in the list twice, at 1 and 2; the first match wins.
  EXPECT_EQ(list.FindById(8), 1);
  EXPECT_EQ(list.FindById(16), -1);
  EXPECT_EQ(SceneMenuEntryList_FindById(list, 15), list.At(3));
  EXPECT_EQ(SceneMenuEntryList_FindById(list, 16), nullptr);
  EXPECT_EQ(list.At(3)->SubItem(2)->SubItemCount(), 2u);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_GE(list.Capacity(), 4u);  // Clear keeps the vector's memory
  list.Release();
  EXPECT_EQ(list.Capacity(), 0u);
}

TEST(SceneMenuList, IntTableReadsInsideOnly) {
  const std::vector<int32_t> table = {5, 6};
  // Index 2 is one past the end of a two-entry table and yields 0.
  EXPECT_EQ(IntTable_Get(table, 1), 6);
  EXPECT_EQ(IntTable_Get(table, 2), 0);
}

}  // namespace
