/*
 * Builds a small valid data file once, then parses each input raw, as a changed copy of that file
 * and behind its first 40 bytes. Each result is played for a few animation steps before its list
 * is freed. The same bytes also go to the project ini reader as text.
 */
#include "chardata/mrv6_file.h"
#include "chardata/mrv6_playback.h"
#include "seeded_input.h"
#include "writers.h"

using namespace chardata;

namespace {
std::vector<uint8_t> Seed() {
  Mrv6DataList* l = Mrv6DataList_New();
  auto* p = new Mrv6Pattern();
  p->name.assign(3, 'p');
  for (int i = 0; i < 2; ++i) {
    // Frames and the list keep addresses into the pattern's stores, so a store must not move its
    // elements when the second round adds to it.
    Mrv6Frame& f = p->frame_store.emplace_back();
    f.image.duration = 2;
    f.image.end_action = static_cast<uint8_t>(i + 1);
    f.state = &p->states.emplace_back();
    f.attack = &p->attacks.emplace_back();
    f.body_rects.assign(2, &p->rects.emplace_back(Mrv6HitRect{1, 2, 3, 4, 5}));
    f.effects.assign(1, &p->effects.emplace_back());
    f.conditions.assign(1, &p->conditions.emplace_back());
    p->frames.push_back(&f);
  }
  // Slot 3 is the pattern that Run plays.
  l->patterns[3] = p;
  std::vector<uint8_t> b = chardata::WriteMrv6DataFile(*l, true);
  FreeMrv6Data(l);
  return b;
}
void Run(const std::vector<uint8_t>& b, int32_t mode) {
  Mrv6DataList* l = Mrv6DataList_New();
  ParseMrv6DataImage(b.data(), b.size(), l, mode);
  ParseMrv6DataImage(b.data(), b.size(), l, mode);  // a second file over the first: merges and skips
  CMrv6AnimState s;
  s.Init();
  s.patterns = l;
  s.pattern = 3;
  for (int i = 0; i < 8; ++i) {
    Mrv6AdvanceInfo info;
    info.mode = i == 5 ? 1 : 0;
    s.Advance(&info);
  }
  // The animation state points into this list, so the list goes last.
  FreeMrv6Data(l);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> seed = Seed();
  Run(std::vector<uint8_t>(data, data + size), 1);
  const std::vector<uint8_t> m = MutateSeed(seed, data, size);
  Run(m, 1);
  Run(m, 0);
  Run(AfterHeader(seed, 40, data, size), 1);
  std::vector<char> text(data, data + size);
  text.push_back(0);
  delete ParseMrv6ProjectIni("a/b.ini", text.data());
  return 0;
}
