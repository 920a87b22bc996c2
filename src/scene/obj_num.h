// Public header of src/scene (namespace scene).
// Object-number slots and object serials.
//
// Battle objects can hold one of 10,000 numbered slots of the global
// `g_ObjNumManager`, so that whole groups of them can be released by kind or
// by owner key. The manager only releases: putting an element into the active
// list is the battle's business (it pushes onto `active`). Every new battle
// object is also stamped with a serial from a process-wide counter.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace battle { struct CHARA_DATA; }

namespace scene {

struct CObjNumManager_Element {
  virtual ~CObjNumManager_Element() = default;
  int32_t number = 0;         // its index, 0 to 9,999, fixed
  int32_t in_use = 0;
  int32_t kind = 0;
  const void* owner_key = nullptr;
  battle::CHARA_DATA* object = nullptr;  // the battle object that holds the slot

  void Clear() { in_use = 0; owner_key = nullptr; object = nullptr; }
  void Release() { in_use = 0; }
};

// A record of frame list A: its fifth word is the owner key.
struct CObjNumFrameRecord {
  int32_t words[4] = {0, 0, 0, 0};
  const void* owner_key = nullptr;
};

class CObjNumManager {
 public:
  static constexpr int32_t kElementCount = 10000;

  CObjNumManager();
  virtual ~CObjNumManager();
  CObjNumManager(const CObjNumManager&) = delete;
  CObjNumManager& operator=(const CObjNumManager&) = delete;

  // Frees every in-use element of the kind (-1: any kind): removed from the
  // active list wherever it occurs there, in-use flag cleared.
  void FreeByKind(int32_t kind);
  void FreeAll() { FreeByKind(-1); }
  void FreeKind1() { FreeByKind(1); }
  // Frees the first active element with that owner key; true when found.
  bool FreeByOwner(const void* key);
  // Removes every occurrence of the element from the active list.
  bool RemoveActive(CObjNumManager_Element* element);
  // Drops the frame records of the entry's owner, notes the owner as
  // released this frame and erases entry i (later entries move down).
  void RemoveActiveAt(size_t i);
  // Empties frame list A and the released owners (once per battle frame).
  void ClearFrameLists();
  CObjNumManager_Element* FindByObject(const battle::CHARA_DATA* object) const;

  std::vector<CObjNumManager_Element*> active;
  std::vector<CObjNumFrameRecord*> frame_list_a;   // not owned
  std::vector<const void*> released_owners;
  std::vector<CObjNumManager_Element*> elements;   // owned, element i has number i
};

// Polymorphic marker of the same family; holds nothing.
class CObjNumGetter {
 public:
  virtual ~CObjNumGetter() = default;
};

extern CObjNumManager g_ObjNumManager;

// The object serial counter: 0 at load.
extern int32_t g_ObjectSerial;
// Returns the counter and advances it; after 2,147,483,647 it goes on at 1.
int32_t NextObjectSerial();

// A two-word stamp: a flag and a serial.
struct SerialStamp {
  int32_t flag = 0;
  int32_t serial = 0;
};
void SerialStamp_Init(SerialStamp* stamp);     // (0, next serial)
void SerialStamp_InitSet(SerialStamp* stamp);  // (1, next serial)

}  // namespace scene
