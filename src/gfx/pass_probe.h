// Public header of src/gfx (namespace gfx).
// Where the drawn frame moves from one of its passes to the next (the stage
// model, its glow, the fighters' shadows, the list's buckets...), told to a
// probe that a bench sets to time each pass. The game sets none: entering a
// pass is then a store and one test, and the list renderer runs as it always
// does. A probe that waits for the rasteriser at every change also makes the
// renderer end its batch at every bucket, so its split adds up to a little
// more than the frame timed without it.
#pragma once

#include <cstdint>

namespace gfx {

class CDrawList;

class PassProbe {
 public:
  virtual ~PassProbe() = default;
  // `pass` starts; the one before it ends. Pass names are string literals:
  // the probe may keep the pointer.
  virtual void Enter(const char* pass) = 0;
  // The list renderer reached `bucket` of `list`; what earlier buckets
  // queued has been handed to the device.
  virtual void Bucket(const CDrawList* list, int32_t bucket) = 0;
};

// Null (the default) for none. Not owned.
void SetPassProbe(PassProbe* probe);
PassProbe* GetPassProbe();

// Enters `pass` and returns the pass it leaves, for a caller that runs a
// pass in the middle of another to go back to it.
const char* EnterPass(const char* pass);

// Enters a pass for a scope and goes back to the one before at its end.
class ScopedPass {
 public:
  explicit ScopedPass(const char* pass) : was_(EnterPass(pass)) {}
  ~ScopedPass() { EnterPass(was_); }
  ScopedPass(const ScopedPass&) = delete;
  ScopedPass& operator=(const ScopedPass&) = delete;

 private:
  const char* was_;
};

}  // namespace gfx
