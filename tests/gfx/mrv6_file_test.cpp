/*
 * Builds pattern data, turns it into file bytes, parses these and compares what comes back. The
 * bytes come from two sources: MakeSample's list goes through the real writer, while File and
 * Block lay out tags by hand for merges, single tags and damaged input. Read parses either kind
 * into a new list, in pooled mode, where frames share blocks held by their pattern, or in
 * individual mode, where each frame has its own. The mode has to fit the form the bytes were
 * written in, and the tests free the lists themselves.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "chardata/chardata_bytes.h"
#include "chardata/mrv6_file.h"
#include "support/mrv6_fixture.h"
#include "writers.h"

using namespace chardata;

using chardata::ByteWriter;

namespace {

// A pattern whose frames share a state block and a rectangle, with an
// attack block, effect and condition slots and a flagged attack box.
Mrv6DataList* MakeSample() {
  Mrv6DataList* l = Mrv6DataList_New();
  Mrv6Pattern* p = mrv6test::AddPattern(l, 12, {{4, 1}, {6, 2, 0, 0}}, "Punch");
  std::strcpy(p->title, "punch");
  p->flags = 0x10;
  p->pups = 3;
  // The pattern owns the blocks and frames only point at them, so a block must be added to its
  // pool before a frame can use it.
  Mrv6StateBlock& st = p->states.emplace_back();
  st.posture = _Status_Crouch;
  st.asmx = -7;
  st.asf1 = 99;
  st.movement = Mrv6Movement{0x11, {1, -2, 3, -4}};
  st.extra = Mrv6StateExtra{5, {6, 7, 8, 9}, {0.5f, -1.5f}};
  Mrv6AttackBlock& at = p->attacks.emplace_back();
  at.atgd = 258;
  at.vectors[2][1][0] = -3;
  // The stored order differs from the file's, where the second and third values are swapped. Three
  // distinct values make a swap missing on one side visible.
  at.atc0[0] = 1;
  at.atc0[1] = 3;
  at.atc0[2] = 2;
  at.ats = 4;
  at.atvd = -9;
  // This reference is still used after the next rectangle is added, so the pool must not move its
  // elements when it grows.
  Mrv6HitRect& body = p->rects.emplace_back(Mrv6HitRect{-20, -100, 20, 0, 0});
  Mrv6HitRect& box = p->rects.emplace_back(Mrv6HitRect{10, -80, 60, -60, 5});
  Mrv6EffectBlock& ef = p->effects.emplace_back();
  ef.kind = 2;
  ef.number = 17;
  ef.params[11] = -1;
  Mrv6ConditionBlock& cb = p->conditions.emplace_back();
  cb.kind = 2;
  cb.params[0] = 1;
  // Both frames point at the same state and the same body rectangle, which is what the pooled form
  // has to preserve.
  for (Mrv6Frame* f : p->frames) {
    f->state = &st;
    // Slot 0 stays null on purpose: gaps must survive the file, and body_count counts slots, not
    // rectangles.
    f->body_rects.assign(2, nullptr);
    f->body_rects[1] = &body;
    f->body_count = 2;
    Mrv6Layer& l0 = f->image.layers[0];
    l0.offset_x = -3;
    l0.red = 10;
    l0.blend = 2;
    l0.alpha = 77;
    l0.rot_z = 0.25f;
    l0.zoom_x = 2.0f;
    l0.plane = 3;
    f->image.layers[4].kind = 1;
    f->image.layers[4].cell = 8;
    f->image.afid = 300;
    // The top bit is set, so a detour through a signed or narrower type that alters the value
    // would show.
    f->image.afpa = 0xDEADBEEFu;
    f->image.interpolation = 2;
    f->image.loop_exit_target = -1;
  }
  Mrv6Frame* f1 = p->frames[1];
  f1->attack = &at;
  f1->attack_rects.assign(3, nullptr);
  f1->attack_rects[2] = &box;
  f1->attack_rect_count = 3;
  f1->effects.assign(1, &ef);
  f1->effect_count = 1;
  f1->conditions.assign(2, nullptr);
  f1->conditions[1] = &cb;
  f1->condition_count = 2;
  // Pattern 0 is added after 12 and is given no blocks here, so the round trip also covers a plain
  // pattern and numbers out of order.
  mrv6test::AddPattern(l, 0, {{8, 2}}, "Stand");
  return l;
}

// A fatal assertion returns only from the function it stands in, which must return void. A
// mismatch therefore ends the check of this frame and the caller goes on with the next.
void ExpectSameFrame(const Mrv6Frame& a, const Mrv6Frame& b, bool pooled) {
  for (int i = 0; i < kMrv6Layers; ++i) {
    const Mrv6Layer &x = a.image.layers[i], &y = b.image.layers[i];
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.cell, y.cell);
    EXPECT_EQ(x.offset_x, y.offset_x);
    EXPECT_EQ(x.offset_y, y.offset_y);
    EXPECT_EQ(x.red, y.red);
    EXPECT_EQ(x.blend, y.blend);
    EXPECT_EQ(x.alpha, y.alpha);
    EXPECT_EQ(x.rot_z, y.rot_z);
    EXPECT_EQ(x.zoom_x, y.zoom_x);
    EXPECT_EQ(x.plane, y.plane);
  }
  EXPECT_EQ(a.image.duration, b.image.duration);
  EXPECT_EQ(a.image.end_action, b.image.end_action);
  EXPECT_EQ(a.image.afid, b.image.afid);
  EXPECT_EQ(a.image.afpa, b.image.afpa);
  EXPECT_EQ(a.image.interpolation, b.image.interpolation);
  EXPECT_EQ(a.image.loop_exit_target, b.image.loop_exit_target);
  // Presence is compared first, so the fields below are read only when both sides have a state.
  ASSERT_EQ(a.state != nullptr, b.state != nullptr);
  if (a.state != nullptr) {
    EXPECT_EQ(a.state->posture, b.state->posture);
    EXPECT_EQ(a.state->asmx, b.state->asmx);
    EXPECT_EQ(a.state->asf1, b.state->asf1);
    ASSERT_TRUE(b.state->movement.has_value());
    // The source's movement is read without a check, so a state passed as a must have one;
    // MakeSample sets it.
    EXPECT_EQ(a.state->movement->flags, b.state->movement->flags);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.state->movement->values[i], b.state->movement->values[i]);
    ASSERT_TRUE(b.state->extra.has_value());
    // Compared with MakeSample's own number rather than with a, so this helper fits only states
    // built there.
    EXPECT_EQ(b.state->extra->floats[1], -1.5f);
  }
  ASSERT_EQ(a.attack != nullptr, b.attack != nullptr);
  if (a.attack != nullptr) {
    EXPECT_TRUE(*a.attack == *b.attack);
  }
  auto same_slots = [](const auto& x, const auto& y, size_t n, size_t bytes) {
    for (size_t i = 0; i < n; ++i) {
      // A slot past the end counts as null, because the two vectors may differ in length. Slots of
      // y beyond n are not looked at.
      const bool xs = i < x.size() && x[i] != nullptr, ys = i < y.size() && y[i] != nullptr;
      ASSERT_EQ(xs, ys) << i;
      if (xs) {
        // Raw bytes are compared, so any padding inside a block would count too.
        EXPECT_EQ(0, std::memcmp(x[i], y[i], bytes)) << i;
      }
    }
  };
  auto same_rects = [](const std::vector<Mrv6HitRect*>& x, const std::vector<Mrv6HitRect*>& y) {
    for (size_t i = 0; i < x.size(); ++i) {
      // The check runs one way: a rectangle that exists only in y goes unnoticed.
      if (x[i] == nullptr) continue;
      ASSERT_LT(i, y.size());
      ASSERT_NE(y[i], nullptr) << i;
      EXPECT_EQ(x[i]->left, y[i]->left);
      EXPECT_EQ(x[i]->top, y[i]->top);
      EXPECT_EQ(x[i]->right, y[i]->right);
      EXPECT_EQ(x[i]->bottom, y[i]->bottom);
      EXPECT_EQ(x[i]->flag, y[i]->flag);
    }
  };
  same_rects(a.body_rects, b.body_rects);
  same_rects(a.attack_rects, b.attack_rects);
  same_slots(a.effects, b.effects, a.effects.size(), sizeof(Mrv6EffectBlock));
  same_slots(a.conditions, b.conditions, a.conditions.size(), sizeof(Mrv6ConditionBlock));
  // Counts are compared for the pooled form only. The individual form gives a frame 30 body slots,
  // where the source has 2.
  if (pooled) {
    EXPECT_EQ(a.body_count, b.body_count);
    EXPECT_EQ(a.attack_rect_count, b.attack_rect_count);
  }
}

std::vector<uint8_t> File(const std::vector<uint8_t>& blocks, bool end = true) {
  ByteWriter w;
  // The name fills a fixed field of 32 bytes, followed by the start tag and a zero, and only then
  // come the pattern blocks.
  w.Text("Mervil6DataFile", 32);
  w.TagOf("_STR");
  w.I32(0);
  w.Bytes(blocks.data(), blocks.size());
  if (end) w.TagOf("_END");
  return w.bytes();
}

// "PSTR" p, tags, a pooled frame list of n frames each with `frame_tags`.
std::vector<uint8_t> Block(int32_t p, int32_t flags, int32_t frames, const std::vector<uint8_t>& frame_tags,
                           int32_t rects = 4) {
  ByteWriter w;
  w.TagOf("PSTR");
  w.I32(p);
  w.TagOf("PFLG");
  w.I32(flags);
  w.TagOf("PDS2");
  w.I32(1);
  // Eight sizes come before the frames: first the frame count, then the size of the rectangle
  // pool. The frame count is also the loop bound below, so header and content agree; the test of
  // huge counts writes its own header to break that.
  for (int32_t v : {frames, rects, 2, 2, 2, 0, 0, 0}) w.I32(v);
  for (int32_t i = 0; i < frames; ++i) {
    w.U32(0);
    w.Bytes(frame_tags.data(), frame_tags.size());
    w.TagOf("FEND");
  }
  w.TagOf("PEND");
  return w.bytes();
}

// The list is returned even when parsing fails, so a test can look at what was kept. The caller
// frees it in both cases.
Mrv6DataList* Read(const std::vector<uint8_t>& bytes, int32_t mode, bool* ok = nullptr) {
  Mrv6DataList* l = Mrv6DataList_New();
  const bool r = ParseMrv6DataImage(bytes.data(), bytes.size(), l, mode);
  if (ok != nullptr) *ok = r;
  return l;
}

}  // namespace

TEST(Mrv6File, RoundTripPooledAndIndividual) {
  Mrv6DataList* src = MakeSample();
  for (bool pooled : {true, false}) {
    std::vector<uint8_t> bytes = chardata::WriteMrv6DataFile(*src, pooled);
    bool ok = false;
    Mrv6DataList* got = Read(bytes, pooled ? kMrv6ModePooled : kMrv6ModeIndividual, &ok);
    EXPECT_TRUE(ok);
    for (int32_t n : {0, 12}) {
      const Mrv6Pattern* a = src->patterns[static_cast<size_t>(n)];
      const Mrv6Pattern* b = got->patterns[static_cast<size_t>(n)];
      ASSERT_NE(b, nullptr) << n;
      EXPECT_EQ(a->name, b->name);
      EXPECT_STREQ(a->title, b->title);
      EXPECT_EQ(a->flags, b->flags);
      EXPECT_EQ(a->pups, b->pups);
      EXPECT_EQ(b->load_mode, pooled ? 1 : 0);
      ASSERT_EQ(a->frames.size(), b->frames.size());
      for (size_t i = 0; i < a->frames.size(); ++i) ExpectSameFrame(*a->frames[i], *b->frames[i], pooled);
    }
    // The pooled form shares what the source shared.
    const Mrv6Pattern* b = got->patterns[12];
    // Two frames use the body rectangle and one uses the attack box, yet the pool holds 2 entries,
    // not 3. In the individual form the same state is written once per frame and comes back as two
    // objects.
    if (pooled) {
      EXPECT_EQ(b->frames[0]->state, b->frames[1]->state);
      EXPECT_EQ(b->frames[0]->body_rects[1], b->frames[1]->body_rects[1]);
      EXPECT_EQ(b->rects.size(), 2u);
    } else {
      EXPECT_NE(b->frames[0]->state, b->frames[1]->state);
      EXPECT_EQ(b->frames[1]->body_rects.size(), 30u);
    }
    EXPECT_EQ(Mrv6_FindPattern("Punch", got, 0), 12);
    FreeMrv6Data(got);
  }
  FreeMrv6Data(src);
}

TEST(Mrv6File, LaterFileWinsUnlessItAsksForAMerge) {
  // Files load last to first: the later file's pattern is already there
  // when the earlier one is read.
  ByteWriter cell_a, cell_b;
  // The earlier file gets cell 1 and duration 5, the later one cell 2 and duration 9, so each
  // value read back tells which file it came from.
  for (auto [w, cell, dur] : {std::tuple{&cell_a, 1, 5}, std::tuple{&cell_b, 2, 9}}) {
    w->TagOf("AFST");
    w->TagOf("AFGP");
    w->I32(0);
    w->I32(cell);
    w->TagOf("AFDL");
    w->I32(dur);
    w->TagOf("AFED");
    w->TagOf("FSNA");
    w->I32(1);
    w->TagOf("ATST");
    w->TagOf("ATED");
    w->TagOf("HRAT");
    w->I32(0);
    // The cell number doubles as the left edge of the attack box, which marks the box with its
    // file as well.
    for (int32_t v : {cell, 0, 5, 5}) w->I32(v);
  }
  struct Case {
    int32_t later_flags;
    int16_t cell;
    uint16_t duration;
    int16_t box_left;
    int32_t flags_after;
  };
  const Case cases[] = {
      {0, 2, 9, 2, 0},  // the later file stays as it is
      {1, 1, 9, 1, 0},  // merge: layers and boxes from the earlier file, timing kept
  };
  for (const Case& c : cases) {
    Mrv6DataList* l = Mrv6DataList_New();
    // The later file has two frames and the earlier one only one, so a merge reaches frame 0 and
    // must leave frame 1 alone.
    std::vector<uint8_t> later = File(Block(12, c.later_flags, 2, cell_b.bytes()));
    std::vector<uint8_t> earlier = File(Block(12, 0, 1, cell_a.bytes()));
    ASSERT_TRUE(ParseMrv6DataImage(later.data(), later.size(), l, 1));
    ASSERT_TRUE(ParseMrv6DataImage(earlier.data(), earlier.size(), l, 1));
    const Mrv6Pattern* p = l->patterns[12];
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->frames.size(), 2u);
    EXPECT_EQ(p->frames[0]->image.layers[0].cell, c.cell);
    EXPECT_EQ(p->frames[0]->image.duration, c.duration);
    ASSERT_NE(p->frames[0]->attack_rects[0], nullptr);
    EXPECT_EQ(p->frames[0]->attack_rects[0]->left, c.box_left);
    EXPECT_EQ(p->frames[1]->image.layers[0].cell, 2);  // past the earlier file's frames
    EXPECT_EQ(p->frames[1]->attack_rects[0]->left, 2);
    // After the merge the flags read 0, as in the earlier file, and no longer hold the 1 that
    // asked for it.
    EXPECT_EQ(p->flags, c.flags_after);
    FreeMrv6Data(l);
  }
}

TEST(Mrv6File, PooledPatternWithoutFramesIsDropped) {
  ByteWriter w;
  w.TagOf("PSTR");
  w.I32(3);
  w.TagOf("PDS2");
  // A zero here means that there are no frames, and the eight sizes that follow a one are absent.
  w.I32(0);
  w.TagOf("PEND");
  Mrv6DataList* l = Mrv6DataList_New();
  mrv6test::AddPattern(l, 3, {{2, 1}}, "Old");
  std::vector<uint8_t> f = File(w.bytes());
  ASSERT_TRUE(ParseMrv6DataImage(f.data(), f.size(), l, 1));
  ASSERT_NE(l->patterns[3], nullptr);
  // The empty pattern from the file must not replace the one that already stands in slot 3.
  EXPECT_EQ(l->patterns[3]->name, "Old");
  FreeMrv6Data(l);
}

TEST(Mrv6File, SingleTagsReadAsTheTableSays) {
  ByteWriter t;
  // FSNA makes three attack slots, so slot 2 exists by the time HRAT fills it.
  t.TagOf("FSNA");
  t.I32(3);
  t.TagOf("HRAT");
  t.I32(2);
  for (int32_t v : {1, 2, 3, 4}) t.I32(v);
  t.TagOf("HRFF");
  // The low bits pick slot 2 and the 5 ends up as the flag of that attack box. The tag has to
  // follow HRAT, which creates the box.
  t.U32(0x80000002u);
  t.I32(5);
  t.TagOf("AFST");
  t.TagOf("AFGX");
  // The three numbers are layer, kind and cell. The layer tags after this one apply to layer 2
  // until another AFGX picks a different layer.
  for (int32_t v : {2, 1, 40}) t.I32(v);
  t.TagOf("AFTN");
  t.I32(1);
  t.I32(0);
  // Some tags carry their value in the last character: AFY2 gives an offset_y of 12, AFD7 a
  // duration of 7 and ATS5 an ats of 5.
  t.TagOf("AFY2");
  t.TagOf("AFGX");
  // Its numbers must still be read, and layer 2 has to keep cell 40.
  for (int32_t v : {9, 1, 41}) t.I32(v);  // no layer 9: a scratch layer
  t.TagOf("AFD7");
  t.TagOf("AFED");
  t.TagOf("ATST");
  t.TagOf("ATHV");
  t.I32(1);
  // One number holds two components: 0x0102 is split into 1 and 2, the first pair in vectors.
  t.U32(0x0102);
  t.TagOf("ATC0");
  // Stored as 1, 3, 2: the last two values change places.
  for (int32_t v : {1, 2, 3}) t.I32(v);
  t.TagOf("ATS5");
  t.TagOf("ATVV");
  // The value sits in the upper 16 bits, so 0x00070000 is read as 7 and 0x00090000 as 9.
  t.I32(0x00070000);
  t.I32(0x00090000);
  t.TagOf("ATED");
  t.TagOf("ASST");
  t.TagOf("ASS2");
  t.TagOf("ASSE");
  t.I32(1);
  t.I32(1);
  t.TagOf("ASED");
  Mrv6DataList* l = Read(File(Block(1, 0, 1, t.bytes())), 1);
  const Mrv6Frame* f = l->patterns[1]->frames[0];
  ASSERT_EQ(f->attack_rects.size(), 3u);
  ASSERT_NE(f->attack_rects[2], nullptr);
  EXPECT_EQ(f->attack_rects[2]->flag, 5);
  EXPECT_EQ(f->attack_rects[2]->bottom, 4);
  const Mrv6Layer& l2 = f->image.layers[2];
  EXPECT_EQ(l2.kind, 1);
  EXPECT_EQ(l2.cell, 40);
  EXPECT_EQ(l2.rot_y, 0.5f);
  EXPECT_EQ(l2.rot_x, 0.0f);
  EXPECT_EQ(l2.offset_y, 12);
  EXPECT_EQ(f->image.duration, 7);
  ASSERT_NE(f->attack, nullptr);
  EXPECT_EQ(f->attack->vectors[0][0][0], 1);
  EXPECT_EQ(f->attack->vectors[0][0][1], 2);
  EXPECT_EQ(f->attack->atc0[0], 1);
  EXPECT_EQ(f->attack->atc0[1], 3);
  EXPECT_EQ(f->attack->atc0[2], 2);
  EXPECT_EQ(f->attack->ats, 5);
  EXPECT_EQ(f->attack->atat, 7);
  EXPECT_EQ(f->attack->atca, 9);
  ASSERT_NE(f->state, nullptr);
  EXPECT_EQ(f->state->posture, 2);
  EXPECT_EQ(f->state->movement->flags, 0x22);
  FreeMrv6Data(l);
}

TEST(Mrv6File, ProjectFileKeysAndPaths) {
  std::string many = "[System]\r\nProjectName=demo \t\r\n[DataFile]\r\nFileNum=150\r\n";
  // Keys have three digits with leading zeros, File000 to File149. Going past 99 shows that the
  // list is not limited to two digits, and the blanks after demo must be trimmed from the name.
  for (int i = 0; i < 150; ++i) many += "File" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + "=d" + std::to_string(i) + ".dat\r\n";
  Mrv6Project* p = ParseMrv6ProjectIni("data/chr/x.ini", many.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "demo");
  ASSERT_EQ(p->data_files.size(), 150u);
  EXPECT_EQ(p->data_files[0], "d0.dat");
  EXPECT_EQ(p->data_files[149], "d149.dat");
  delete p;
  // The name may also come from File in the Project section. A count of 1000 leaves the data list
  // empty although File000 is present, and the two-digit key File00 gives no sheet; neither makes
  // the parse fail.
  p = ParseMrv6ProjectIni("x.ini", "[Project]\r\nFile=alt\r\n[DataFile]\r\nFileNum=1000\r\nFile000=a\r\n[BmpcutFile]\r\nFileNum=1\r\nFile00=s.bmc\r\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->name, "alt");
  EXPECT_TRUE(p->data_files.empty());
  EXPECT_TRUE(p->sheet_files.empty());
  delete p;
  // A project without a name is refused, and File in the DataFile section does not serve as one.
  EXPECT_EQ(ParseMrv6ProjectIni("x.ini", "[DataFile]\r\nFile=a.dat\r\n"), nullptr);
  Mrv6Project written;
  written.name = "w";
  written.data_files = {"a.dat", "b.dat"};
  written.sheet_files = {"s.bmc"};
  const std::string text = chardata::WriteMrv6ProjectIni(written);
  p = ParseMrv6ProjectIni("c/w.ini", text.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->data_files, written.data_files);
  EXPECT_EQ(p->sheet_files, written.sheet_files);
  delete p;
  // Paths are relative to the folder of the ini file, and each leading ../ removes one folder:
  // data/chr/ becomes data/ before common/base.dat is added.
  EXPECT_EQ(Mrv6_ResolvePath("data/chr/x.ini", "../common/base.dat"), "data/common/base.dat");
  EXPECT_EQ(Mrv6_ResolvePath("data/chr/x.ini", "a.dat"), "data/chr/a.dat");
}

TEST(Mrv6File, FindPatternAndRectangles) {
  Mrv6DataList* l = Mrv6DataList_New();
  mrv6test::AddPattern(l, 4, {{1, 1}}, "Walk");
  mrv6test::AddPattern(l, 9, {{1, 1}}, "Walk");
  // The number passed in is tried first, so 9 wins although 4 has the same name. Slot 1 is empty,
  // so the next call searches from the start and finds 4.
  EXPECT_EQ(Mrv6_FindPattern("Walk", l, 9), 9);
  EXPECT_EQ(Mrv6_FindPattern("Walk", l, 1), 4);
  EXPECT_EQ(Mrv6_FindPattern("", l, 4), -1);
  EXPECT_EQ(Mrv6_FindPattern(nullptr, l, 4), -1);
  EXPECT_EQ(Mrv6_FindPattern("Run", l, 4), -1);
  EXPECT_EQ(PatternList_At(l, 1000), nullptr);
  FreeMrv6Data(l);
  FreeMrv6Data(nullptr);
  // Rectangle a has height 10, but its left and right edges are both 5, so it has no area; b is
  // one unit each way.
  const Mrv6HitRect a{5, 0, 5, 10, 0}, b{0, 0, 1, 1, 0};
  EXPECT_FALSE(IsNonEmptyRect16(&a));
  EXPECT_TRUE(IsNonEmptyRect16(&b));
  EXPECT_FALSE(IsNonEmptyRect16(nullptr));
}

TEST(Mrv6File, OutOfRangeSlotsAndHugeCountsAreRefused) {
  ByteWriter slots;
  slots.TagOf("FSNH");
  // One body slot is declared, so slot 7 below has no place to go. A refused tag must still
  // consume its numbers, or the next tag would be read from the middle of them.
  slots.I32(1);
  slots.TagOf("HRNM");
  slots.I32(7);  // past the one slot
  for (int32_t v : {1, 1, 2, 2}) slots.I32(v);
  slots.TagOf("HRNS");
  slots.I32(0);
  // Slot 0 is valid here, but the pool was declared with a single rectangle, so the slot stays
  // null.
  slots.I32(99);  // past the pool
  slots.TagOf("ASSM");
  slots.I32(50);
  slots.TagOf("EFST");
  slots.I32(-1);
  slots.TagOf("EFED");
  slots.TagOf("HRFF");
  slots.U32(0x00FFFFFFu);
  slots.I32(1);
  bool ok = false;
  Mrv6DataList* l = Read(File(Block(2, 0, 1, slots.bytes(), 1)), 1, &ok);
  // Bad indexes cost only the tags that carry them; the pattern is kept and the file counts as
  // read.
  EXPECT_TRUE(ok);
  ASSERT_NE(l->patterns[2], nullptr);
  const Mrv6Frame* f = l->patterns[2]->frames[0];
  ASSERT_EQ(f->body_rects.size(), 1u);
  EXPECT_EQ(f->body_rects[0], nullptr);
  EXPECT_EQ(f->state, nullptr);
  FreeMrv6Data(l);

  ByteWriter huge;
  huge.TagOf("PSTR");
  huge.I32(5);
  huge.TagOf("PDS2");
  huge.I32(1);
  // The frame count is far beyond what the file could hold, so parsing has to fail without storing
  // a pattern.
  for (int32_t v : {0x7FFFFFFF, 1, 1, 1, 1, 0, 0, 0}) huge.I32(v);
  ByteWriter out_of_range;
  out_of_range.TagOf("PSTR");
  out_of_range.I32(1000);  // no such pattern: read and dropped
  out_of_range.TagOf("PDST");
  out_of_range.I32(0);
  out_of_range.TagOf("PEND");
  l = Read(File(huge.bytes()), 1, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(l->patterns[5], nullptr);
  FreeMrv6Data(l);
  // PDST is the individual form, hence mode 0. Dropping the pattern is not an error, as its end is
  // still found.
  l = Read(File(out_of_range.bytes()), 0, &ok);
  EXPECT_TRUE(ok);
  FreeMrv6Data(l);
}

// Every prefix of a valid file reads without stepping outside it and keeps
// only whole patterns.
TEST(Mrv6File, EveryTruncationStopsAtTheEnd) {
  Mrv6DataList* src = MakeSample();
  for (bool pooled : {true, false}) {
    std::vector<uint8_t> bytes = chardata::WriteMrv6DataFile(*src, pooled);
    // Steps of three bytes keep the run short and still cut at different places within the
    // four-byte tags. Even the longest prefix lacks part of the end tag, so each parse must report
    // failure.
    for (size_t n = 0; n < bytes.size(); n += 3) {
      // The prefix is copied into a vector of its own size, so a read past the cut leaves the
      // allocation, where a memory checker can see it.
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
      bool ok = true;
      Mrv6DataList* l = Read(cut, pooled ? 1 : 0, &ok);
      EXPECT_FALSE(ok) << n;
      // A pattern is stored only once it is complete: 12 is either absent or has both frames.
      if (l->patterns[12] != nullptr) {
        EXPECT_EQ(l->patterns[12]->frames.size(), 2u);
      }
      FreeMrv6Data(l);
    }
  }
  FreeMrv6Data(src);
}
