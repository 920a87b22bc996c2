// Object-number slots and object serials.
#include "scene/obj_num.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace scene;

namespace {

// A private manager per test: the global one is shared by the process.
class ObjNumTest : public ::testing::Test {
 protected:
  // Puts a slot in use by hand: fills its fields and appends it to the active list. It doesn't
  // check whether the slot is already taken.
  CObjNumManager_Element* Take(int32_t number, int32_t kind, const void* key) {
    CObjNumManager_Element* e = m.elements[static_cast<size_t>(number)];
    e->in_use = 1;
    e->kind = kind;
    e->owner_key = key;
    m.active.push_back(e);
    return e;
  }
  CObjNumManager m;
  // Only the addresses matter, as distinct owner keys; the values are never read.
  int key_a = 0, key_b = 0, key_c = 0;
};

TEST_F(ObjNumTest, ElementsAreNumberedAndFree) {
  ASSERT_EQ(m.elements.size(), 10000u);
  for (int32_t i : {0, 1, 4999, 9999}) {
    EXPECT_EQ(m.elements[static_cast<size_t>(i)]->number, i);
    EXPECT_EQ(m.elements[static_cast<size_t>(i)]->in_use, 0);
    EXPECT_EQ(m.elements[static_cast<size_t>(i)]->owner_key, nullptr);
  }
  // Room for every slot is reserved up front, so one entry per slot fits without the list
  // reallocating.
  EXPECT_GE(m.active.capacity(), 10000u);
}

TEST_F(ObjNumTest, FreeByKindKeepsOrderAndRemovesDuplicates) {
  struct Case { int32_t kind; std::vector<int32_t> left; };
  // The active list is 5, 2, 5, 4, 7, where 5 and 7 have kind 1 and 2 and 4 have kind 0. Kind -1
  // matches everything; kind 3 matches nothing, and then even the duplicate 5 stays.
  const Case cases[] = {{1, {2, 4}}, {-1, {}}, {3, {5, 2, 5, 4, 7}}, {0, {5, 5, 7}}};
  for (const Case& c : cases) {
    // The cases share one manager, so slots, active list and released owners all have to be
    // emptied between them.
    for (auto* e : m.elements) e->Clear();
    m.active.clear();
    m.released_owners.clear();
    Take(5, 1, &key_a);
    Take(2, 0, &key_b);
    m.active.push_back(m.elements[5]);  // a duplicate entry
    Take(4, 0, &key_c);
    Take(7, 1, &key_a);
    m.FreeByKind(c.kind);
    std::vector<int32_t> left;
    for (auto* e : m.active) left.push_back(e->number);
    EXPECT_EQ(left, c.left) << c.kind;
    for (int32_t n : {5, 2, 4, 7}) {
      // A slot must be out of use exactly when it has left the active list.
      const bool freed = std::find(c.left.begin(), c.left.end(), n) == c.left.end();
      EXPECT_EQ(m.elements[static_cast<size_t>(n)]->in_use, freed ? 0 : 1) << c.kind << " " << n;
    }
  }
}

// The slots are marked in use without entering the active list, so FreeByKind must also go over
// the elements themselves. Owners are not recorded as released, since no active entry was removed.
TEST_F(ObjNumTest, FreeByKindOnEmptyActiveListOnlyClearsFlags) {
  m.elements[3]->in_use = 1;
  m.elements[8]->in_use = 1;
  m.elements[8]->kind = 2;
  m.FreeByKind(-1);
  EXPECT_EQ(m.elements[3]->in_use, 0);
  EXPECT_EQ(m.elements[8]->in_use, 0);
  EXPECT_TRUE(m.active.empty());
  EXPECT_TRUE(m.released_owners.empty());
}

// Slots 1 and 3 share an owner. One call releases slot 1, records the key once and keeps the order
// of the rest; slot 3 needs a call of its own.
TEST_F(ObjNumTest, FreeByOwnerFreesTheFirstOnly) {
  Take(1, 0, &key_a);
  Take(2, 0, &key_b);
  Take(3, 0, &key_a);
  EXPECT_TRUE(m.FreeByOwner(&key_a));
  ASSERT_EQ(m.active.size(), 2u);
  EXPECT_EQ(m.active[0]->number, 2);
  EXPECT_EQ(m.active[1]->number, 3);
  EXPECT_EQ(m.elements[1]->in_use, 0);
  EXPECT_EQ(m.released_owners, std::vector<const void*>{&key_a});
}

TEST_F(ObjNumTest, FreeingAnUnknownKeyChangesNothing) {
  Take(1, 0, &key_a);
  EXPECT_FALSE(m.FreeByOwner(&key_c));
  EXPECT_EQ(m.active.size(), 1u);
  EXPECT_EQ(m.elements[1]->in_use, 1);
  EXPECT_TRUE(m.released_owners.empty());
}

TEST_F(ObjNumTest, RemoveActiveAtDropsTheOwnersFrameRecords) {
  CObjNumFrameRecord r1, r2, r3;
  r1.owner_key = &key_a;
  r2.owner_key = &key_b;
  r3.owner_key = &key_a;
  // The list holds plain pointers to these locals, so the manager may drop records but must not
  // delete them. Removing slot 1 drops both records of key_a, not just the first.
  m.frame_list_a = {&r1, &r2, &r3};
  Take(1, 0, &key_a);
  Take(2, 0, &key_b);
  m.RemoveActiveAt(0);
  EXPECT_EQ(m.frame_list_a, std::vector<CObjNumFrameRecord*>{&r2});
  EXPECT_EQ(m.active.size(), 1u);
  EXPECT_EQ(m.active[0]->number, 2);
  m.RemoveActiveAt(5);  // out of range: nothing
  EXPECT_EQ(m.active.size(), 1u);
  // This empties the released owners along with the frame lists.
  m.ClearFrameLists();
  EXPECT_TRUE(m.frame_list_a.empty());
  EXPECT_TRUE(m.released_owners.empty());
}

TEST_F(ObjNumTest, RemoveActiveAndFindByObject) {
  auto* e = Take(6, 0, &key_a);
  // With the slot listed twice, a single RemoveActive takes out both entries and records the owner
  // once for each, hence two released owners; a second call finds nothing and returns false.
  m.active.push_back(e);
  // Used as an address to search for; it points at an int, so it must never be dereferenced.
  auto* obj = reinterpret_cast<battle::CHARA_DATA*>(&key_c);
  e->object = obj;
  EXPECT_EQ(m.FindByObject(obj), e);
  EXPECT_TRUE(m.RemoveActive(e));
  EXPECT_TRUE(m.active.empty());
  EXPECT_EQ(m.released_owners.size(), 2u);
  EXPECT_FALSE(m.RemoveActive(e));
  EXPECT_EQ(m.FindByObject(obj), nullptr);
}

TEST(ObjectSerialTest, CountsAndWrapsToOne) {
  struct Case { int32_t start; int32_t first; int32_t second; };
  // The current value is handed out first and then advanced. After the maximum, or from a negative
  // start, the next value is 1, so 0 comes out only when the counter itself starts there.
  const Case cases[] = {
      {0, 0, 1},
      {41, 41, 42},
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 1},
      {-5, -5, 1},
  };
  for (const Case& c : cases) {
    g_ObjectSerial = c.start;
    EXPECT_EQ(NextObjectSerial(), c.first);
    EXPECT_EQ(NextObjectSerial(), c.second);
  }
  g_ObjectSerial = 9;
  SerialStamp s;
  // Both initialisers draw a new serial, 9 and then 10, and differ in the flag they set.
  SerialStamp_InitSet(&s);
  EXPECT_EQ(s.flag, 1);
  EXPECT_EQ(s.serial, 9);
  SerialStamp_Init(&s);
  EXPECT_EQ(s.flag, 0);
  EXPECT_EQ(s.serial, 10);
  // The counter is global, so put it back for tests that run later in the process.
  g_ObjectSerial = 0;
}

}  // namespace
