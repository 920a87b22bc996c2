// fuzzseeds SOURCE_DIR DATA_ROOT: writes every fuzz target's seed corpus.
// Seeds are valid inputs a few KB at most: big enough that the fuzzer starts
// past each format's header checks, small enough that it mutates quickly.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_fade.h"
#include "battle/battle_state_image.h"
#include "battle/base/rand_state.h"
#include "battle/base/replay_file.h"
#include "core/gzip_file.h"
#include "core/text_format.h"
#include "input/pad_config.h"
#include "online/net_bulk_transfer.h"
#include "online/net_game_packets.h"
#include "online/net_packet_queue.h"
#include "online/net_profile_messages.h"
#include "online/room_messages.h"
#include "online/standing_bytes.h"
#include "rollback/endpoint.h"
#include "rollback/message.h"
#include "rollback/transport.h"
#include "scene/color_fade.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "save/sys_save_data.h"
#include "save/player_result.h"
#include "save/sysdata_image.h"
#include "save/sysdata_save_flow.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"
#include "writers.h"

using namespace audio;
using namespace input;
using namespace gfx;
using namespace core;
using namespace scene;
using namespace battle;

namespace {

namespace fs = std::filesystem;

// Enforced by Copy alone. Seeds built in code go through Put, which does not check their size.
constexpr uintmax_t kMaxSeedBytes = 16 * 1024;

// Both folders are set by main before any seed is written: CorpusDir builds its paths from the
// first, Copy reads from the second.
fs::path g_source;
fs::path g_data;
// Counts failures across all the writers; main turns a nonzero count into exit code 1. Counting
// instead of stopping lets one run show several problems.
int g_failures = 0;

// Gives SOURCE_DIR/fuzz/folder/corpus/target and creates it when needed. This create_directories
// form throws on error, so an uncreatable folder ends the run instead of adding to the count.
fs::path CorpusDir(const std::string& folder, const std::string& target) {
  fs::path dir = g_source / "fuzz" / folder / "corpus" / target;
  fs::create_directories(dir);
  return dir;
}

// The other seed writers come down to this one. It replaces a seed of the same name, and a failed
// open or write is reported and counted.
void Put(const std::string& folder, const std::string& target, const std::string& name, const void* data,
         size_t size) {
  std::ofstream out(CorpusDir(folder, target) / name, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "fuzzseeds: cannot write %s/%s\n", target.c_str(), name.c_str());
    ++g_failures;
  }
}
void Put(const std::string& folder, const std::string& target, const std::string& name,
         const std::vector<uint8_t>& bytes) {
  Put(folder, target, name, bytes.data(), bytes.size());
}
// Passes the string's stored length, so texts with zero bytes inside are written whole.
void PutText(const std::string& folder, const std::string& target, const std::string& name, const std::string& text) {
  Put(folder, target, name, text.data(), text.size());
}

// A demo data file as a seed; a missing or oversized one is a failure, so a
// change to the demo set that drops a seed is noticed.
void Copy(const std::string& folder, const std::string& target, const std::string& dataPath) {
  const fs::path from = g_data / dataPath;
  std::error_code ec;
  const uintmax_t size = fs::file_size(from, ec);
  // The error is tested first, because the size is meaningless when the file could not be
  // examined. A file of exactly 16384 bytes still passes.
  if (ec || size > kMaxSeedBytes) {
    std::fprintf(stderr, "fuzzseeds: %s is missing or bigger than %ju bytes\n", from.c_str(), kMaxSeedBytes);
    ++g_failures;
    return;
  }
  std::ifstream in(from, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The seed keeps only the last part of the path. Two sources with the same file name would
  // overwrite each other in one target's corpus.
  Put(folder, target, from.filename().string(), bytes);
}

// Copies the model and character file from the demo data, but builds the picture file and the
// sheet in memory, which keeps these two tiny.
void CharacterData() {
  Copy("chardata", "chardata_fbx_fuzz", "bg/demo/bg.fbx.bin");
  Copy("chardata", "chardata_mrv6_fuzz", "data/demo_a/demo_a.dat");

  CPatData pat;
  auto* page = new PatPage();
  page->width = 4;
  page->height = 2;
  // Eight values for the 4 x 2 page: the pixel count has to equal width times height.
  page->pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  pat.pages.push_back(page);
  auto* part = new PatPart();
  part->w = part->h = 4;
  pat.parts.push_back(part);
  pat.part_slots[1] = 0;
  auto* pattern = new PatPattern();
  pattern->placements[3] = new PatPlacement();
  pat.patterns.push_back(pattern);
  pat.rect_sets.push_back(new PatRectSet());
  pat.rect_set_names.push_back("rects");
  Put("chardata", "chardata_pat_fuzz", "small.pat", chardata::WritePatFile(pat, true));

  chardata::SheetSource sheet;
  sheet.chip = 8;
  for (int type : {0, 1, 3, 4}) {
    chardata::SheetCellSource c;
    c.number = type * 10;
    c.type = type;
    c.width = 8;
    c.height = 8;
    // Bytes per pixel follow the cell type: four for colour, two for an index plane followed by an
    // alpha plane, one for indices alone. The 8 x 8 cells thus hold 256, 128 or 64 bytes.
    const size_t bpp = type == 1 ? 4 : type == 4 ? 2 : 1;
    // The step depends on the type, so the cells differ in content and the sheet writer does not
    // merge them as identical chips. Values above 255 wrap to a byte.
    for (size_t i = 0; i < 8 * 8 * bpp; ++i) c.pixels.push_back(static_cast<uint8_t>(i * (type + 1)));
    // A type 3 cell carries one palette entry of its own and a type 4 cell a full 256; the other
    // two types leave the palette empty.
    if (type == 3) c.palette = {{1, 2, 3, 4}};
    if (type == 4) c.palette.assign(256, {5, 6, 7, 8});
    sheet.cells.push_back(c);
  }
  Put("chardata", "chardata_sheet_fuzz", "cells.bmc", chardata::WriteBmpCutSheet(sheet));
}

void GameFiles() {
  Copy("gamefiles", "ini_fuzz", "data/demo_a/demo_a_0.txt");
  Copy("gamefiles", "ini_fuzz", "System/_sysfont.ini");
  Copy("gamefiles", "csv_fuzz", "System/str_jp/LanguageFontSize.csv");
  Copy("gamefiles", "csv_fuzz", "System/str_jp/SystemMessage.csv");
  Copy("gamefiles", "csv_fuzz", "System/LanguageFirstPathList.csv");
  Copy("gamefiles", "text_reader_fuzz", "Bgm/bgm.txt");
  Copy("gamefiles", "text_reader_fuzz", "System/str_jp/Utf8.csv");
  Copy("gamefiles", "image_fuzz", "se/system/select_cursor.wav");
  // The filter harness reads a code-page kind byte, then the player's text.
  PutText("gamefiles", "text_filter_fuzz", "words.txt", std::string("\x00", 1) + "A BAD word, call 012-345\r\n");
  PutText("gamefiles", "text_filter_fuzz", "sjis.txt", std::string("\x01\x82\x60\x83\x65\x83\x58 0\x82\x4F", 10));
  // A save store written by the game's own gzip writer.
  std::string store;
  // The numbers repeat every seven lines, which gives the compressor long matches to encode.
  for (int i = 0; i < 40; ++i) store += "save store line " + std::to_string(i % 7) + "\n";
  const fs::path gz = CorpusDir("gamefiles", "gzip_fuzz") / "store.gz";
  // The gzip writer opens the file itself, bypassing Put, so its status is checked here to count a
  // failure. CorpusDir has already made the folder.
  SaveGzipFile(gz.c_str(), store.data(), static_cast<uint32_t>(store.size()));
  if (GetGzipStatus() != 0) ++g_failures;
  Copy("packindex", "packindex_fuzz", "d/fmjisrkojmp");
}

void Text() {
  Copy("fonts", "bmfont_file_fuzz", "lang_de/grpdat/Font/TT_RodinCattleya-B_12.fnt");
  Copy("fonts", "text_markup_fuzz", "System/str_jp/SystemMessage.csv");
  PutText("fonts", "text_markup_fuzz", "markup.txt", "Press <C:1>A</C> to <R:ruby>go</R>\n\xe3\x81\x82 $1 %d\n");
  Copy("movie_list", "movie_list_fuzz", "Movie/appmovie.txt");
  Copy("sound", "se_list_script_fuzz", "se/normal_se_list.txt");
  Copy("sound", "sound_image_fuzz", "se/system/select_cursor.wav");
  Copy("gfx", "fuzz_effect_files", "Shader/sh_mono.txt");
  Copy("gfx", "fuzz_effect_files", "Shader/sh_blur.txt");
  const char* const commands[] = {"236A", "_6_30:A", "@D,3@", "_2_30:8", "@R,1@", "623C", "41236B+C"};
  // Each command string becomes a seed of its own, command0.txt to command6.txt, so the fuzzer can
  // mutate and combine them separately.
  for (size_t i = 0; i < std::size(commands); ++i) {
    PutText("motion_command", "motion_command_fuzz", "command" + std::to_string(i) + ".txt", commands[i]);
  }
  PutText("squirrel_compile", "squirrel_compile_fuzz", "table.nut",
          "local t = { a = 1, b = [2, 3.5, \"x\"] };\nfunction f(n) { return n < 2 ? n : f(n - 1) + f(n - 2); }\n"
          "foreach (k, v in t) { print(k + v); }\nclass C { x = 0; constructor(v) { x = v; } }\nreturn f(10);\n");
  // The zero byte separates the pattern from the subject text. The explicit length of 24 carries
  // the string past it; without the length it would end at the zero.
  PutText("squirrel_regexp", "squirrel_regexp_fuzz", "digits.txt", std::string("^(a|b)*[0-9]+\\w$\0aab123x", 24));
  // The literal is split after \0 because "\012" in one piece would be read as a single octal
  // escape, a line feed. The 23 bytes are 11 of format, the zero and 11 of text.
  PutText("squirrel_regexp", "squirrel_regexp_fuzz", "format.txt", std::string("%d-%s-%5.2f\0" "12 text 3.5", 23));

  const uint8_t raw[] = {0x00, 0xFF, 0x10, 'g', 'a', 'm', 'e', 0x7F, 0x80, 0x3D};
  char encoded[32] = {};
  size_t length = 0;
  Base64Encode(raw, encoded, sizeof raw, &length);
  std::string base64(1, static_cast<char>(64));  // output capacity
  // Appends just the part of the buffer the encoder reported as used, leaving out the zero bytes
  // behind it.
  base64.append(encoded, length);
  PutText("base64", "base64_fuzz", "encoded.txt", base64);
}

void StateImages() {
  RandGenState gen;
  // A fixed seed makes the image the same on each run, so regenerating the corpus does not change
  // this file.
  RandGen_Seed(&gen, 12345);
  uint8_t rand[kRandStateImageSize];
  SaveRandState(&gen, rand, sizeof rand);
  Put("rand_state", "rand_state_fuzz", "seeded.bin", rand, sizeof rand);

  // The battle image target reads a form byte first: 0 an image as it is
  // (here the image of a battle with no fighter yet), 1 corruptions of its
  // own battle's image, 2 a cut of that image.
  std::vector<uint8_t> battle(kBtlStateBufferSize + 1);
  // The image is saved one byte into the buffer, leaving room for the form byte. The buffer is
  // then cut to the saved length plus that byte, so no unused tail reaches the seed.
  const size_t battleBytes = BtlState_Save(false, battle.data() + 1, kBtlStateBufferSize);
  battle.resize(battleBytes + 1);
  battle[0] = 0;
  Put("battle_state", "battle_state_fuzz", "empty_battle.bin", battle);
  const uint8_t flips[] = {1, 0x00, 0x05, 0x01, 0x01, 0x40, 0x80, 0x02, 0x10, 0xFF};
  Put("battle_state", "battle_state_fuzz", "flips.bin", flips, sizeof flips);
  const uint8_t cut[] = {2, 0x03, 0x20};
  Put("battle_state", "battle_state_fuzz", "cut.bin", cut, sizeof cut);

  uint8_t sound[256];
  const int32_t soundBytes = SaveSoundState(sound, sizeof sound);
  // A zero or negative result is written as an empty seed. Converted directly to size_t, a
  // negative number would become a huge length.
  Put("sound", "sound_state_fuzz", "idle.bin", sound, static_cast<size_t>(soundBytes > 0 ? soundBytes : 0));

  uint8_t fade[64];
  const int32_t fadeBytes = ScreenFade_SaveState(fade, sizeof fade);
  Put("screen_fade", "screen_fade_state_fuzz", "idle.bin", fade, static_cast<size_t>(fadeBytes > 0 ? fadeBytes : 0));

  CPaniData_AnimeManager anims;
  for (int i = 0; i < 2; ++i) {
    // Both animations get the same frame, tag and jump, so the saved state covers more than one
    // entry. The tag is added before the jump that names it.
    CPaniData_Anime* a = anims.Add(nullptr, "a");
    a->AddFrame("x", 0.1f);
    a->AddTag("t");
    a->AddTagJump("t");
  }
  std::vector<uint8_t> play, full;
  // The same manager is saved twice with the flag changed, giving the play and full forms of
  // identical content.
  anims.SaveState(&play, true);
  anims.SaveState(&full, false);
  Put("panim_state", "panim_state_fuzz", "play.bin", play);
  Put("panim_state", "panim_state_fuzz", "full.bin", full);

  save::SysDataHeader header;
  std::snprintf(header.magic, sizeof header.magic, "%s", "ZAVKT-SaveData ");
  header.tag = 0x1234;
  header.image_size = 514021;
  header.boot_marker = 2;
  std::vector<uint8_t> sys(save::SysDataHeader::kBytes);
  save::WriteSysDataHeader(header, sys.data());
  Put("sysdata", "sysdata_header_fuzz", "header.bin", sys);

  // Replays as the recorder leaves them: none, and one round of a few runs
  // on both sides' logs (a walk, a jump, a press held past one run).
  ReplayHeader replay_header;
  replay_header.winner = 0;
  replay_header.players[1].kind = 1;
  ReplayInputData replay;
  // Written before any round is added; the same header and replay objects are then extended for
  // the second seed.
  Put("replay_file", "replay_file_fuzz", "empty.rep", ReplayFile_Serialize(replay_header, replay));
  replay.rounds.resize(1);
  // Multiplying by an odd constant modulo 2^32 gives a different word for each index, and the same
  // words on each run.
  for (int32_t k = 0; k < kReplayRoundSeeds; ++k) replay.rounds[0].words[k] = 0x9E3779B9u * static_cast<uint32_t>(k + 1);
  replay.rounds[0].start.sides[0].flags = replay.rounds[0].start.sides[1].flags = 0x80000000u;
  for (int32_t f = 0; f < 400; ++f) {
    // The first side holds 6 for 30 frames, 9 for one frame and 5 for the rest. The second
    // argument turns to 1 from frame 101, so the last 299 frames repeat one input byte.
    InputRle_Push(&replay.rounds[0].streams[0], ReplayInputByte(f < 30 ? 6 : f < 31 ? 9 : 5, f > 100 ? 1 : 0));
    // The other side changes between 4 and 2 every 20 frames, which makes 20 short runs in 400
    // frames.
    InputRle_Push(&replay.rounds[0].streams[1], ReplayInputByte(f % 40 < 20 ? 4 : 2, 0));
  }
  Put("replay_file", "replay_file_fuzz", "one_round.rep", ReplayFile_Serialize(replay_header, replay));

  // Whole save files as the game writes them: new data, and the same image
  // as an older version would have left it.
  auto fresh = std::make_unique<save::sysdata::SysSaveData>();
  save::sysdata::InitNew(fresh.get(), 1);
  std::vector<uint8_t> image(save::kSysDataImageBytes);
  save::SerializeSysDataRecord(*fresh, image.data(), image.size());
  std::vector<uint8_t> packed;
  EncodeGzipStore(image.data(), static_cast<uint32_t>(image.size()), &packed);
  Put("sysdata", "sysdata_image_fuzz", "new_data.gz", packed);
  // Only this byte of the plain image changes before it is compressed again, so the two seeds hold
  // the same data apart from it. The edit must be made before compression, as the reader sees it
  // after unpacking.
  image[16] = 20;
  EncodeGzipStore(image.data(), static_cast<uint32_t>(image.size()), &packed);
  Put("sysdata", "sysdata_image_fuzz", "version_20.gz", packed);

  // A profile block as the game writes it, and one of the older format 2.
  {
    auto profile = std::make_unique<CPlayerResult>();
    profile->SetTitle("Seed");
    PlayerRecord_SetCounter(profile.get(), kCounterPlayPoints, 500);
    profile->AddCharaCount(1, 2, 1);
    // Stamped after the last change to the profile, so that the check value matches the bytes
    // written.
    profile->StampCheckValue();
    Put("sysdata", "profile_block_fuzz", "format_3.bin", profile->block.data(), profile->block.size());
    profile->block[4] = 2;
    // Changing byte 4 made the earlier stamp stale. Without a new one the seed could be refused
    // for its check value before its format is looked at.
    profile->StampCheckValue();
    Put("sysdata", "profile_block_fuzz", "format_2.bin", profile->block.data(), profile->block.size());
  }

  int32_t rows[2][32] = {};
  for (int p = 0; p < 2; ++p) {
    // The 32 entries count 0 to 11 twice and then 0 to 7, the same for both players.
    for (int i = 0; i < 32; ++i) rows[p][i] = i % 12;
  }
  Put("padsetting", "padsetting_fuzz", "default.bin", WritePadSettingFile(rows));
}

void Bytes() {
  // Capacity, tile count, tiles (x, y, enabled), then directions.
  const uint8_t tiles[] = {12, 6, 0, 0, 1, 1, 0, 1, 2, 0, 1, 0, 1, 1, 1, 1, 0, 2, 2, 1, 0, 1, 2, 3, 4, 5, 0, 1};
  // The 28 bytes are the capacity 12, the count 6, six tiles of three bytes and eight directions.
  // The count must agree with the tiles, or directions would be read as tiles. The fifth tile is
  // the disabled one.
  Put("box_list", "box_list_fuzz", "grid.bin", tiles, sizeof tiles);
  // Kinds, counts and texts in the harness's own order.
  const uint8_t tree[] = {6, 3, 4, 'n', 'a', 'm', 'e', 4, 4, 'l', 'a', 'm', 'p', 1, 2, 'i', 'd', 1, 0, 0, 0, 7,
                          5, 2, 1, 0, 0, 0, 1, 2, 0x3F, 0x80, 0, 0};
  Put("script_table", "script_table_fuzz", "tree.bin", tree, sizeof tree);
  // A tiny uncompressed picture for the image readers' signature dispatch.
  const uint8_t tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 8,
                         1, 2, 3, 255, 4, 5, 6, 128};
  // The 18-byte TGA header declares uncompressed true colour, 2 x 1 pixels at 32 bits with 8 alpha
  // bits; the two pixels follow as blue, green, red, alpha.
  Put("gfx", "fuzz_image_files", "two.tga", tga, sizeof tga);
}

// Two real links talk through the in-process hub: the handshake, inputs
// (some held back so a packet carries several frames), acks, quality
// reports and keep-alives. Every packet is taken off the wire as the peer
// reads it, so the seeds are exactly what our encoder sends.
class RollbackWire {
 public:
  static constexpr uint64_t kA = 0x0110000100000001ull;
  static constexpr uint64_t kB = 0x0110000100000002ull;
  static constexpr int32_t kInputBytes = 4;

  // Each side gets the other's id as its peer and a different queue number, 1 for the first link
  // and 0 for the second. The clock is moved to 1000 before anything is set up, so neither link
  // starts at time zero.
  RollbackWire() : a_(hub_.MakeBackend(kA)), b_(hub_.MakeBackend(kB)) {
    hub_.Advance(1000);
    a_.Init({});
    b_.Init({});
    Setup(env_a_, a_, udp_a_, stats_a_, link_a_, kB, status_a_, 1);
    Setup(env_b_, b_, udp_b_, stats_b_, link_b_, kA, status_b_, 0);
  }

  // Plays the whole conversation on the hub's simulated clock, without real waiting. Packets are
  // collected as a side effect of Step, so Write has to come afterwards.
  void Run() {
    link_a_.Synchronize();
    link_b_.Synchronize();
    // At most 40 steps of 20 ms, 800 ms of simulated time, are allowed for the handshake. The loop
    // ends as soon as both links are running.
    for (int i = 0; i < 40 && !(link_a_.IsRunning() && link_b_.IsRunning()); ++i) Step(20, true);
    if (!link_a_.IsRunning() || !link_b_.IsRunning()) {
      std::fprintf(stderr, "fuzzseeds: the rollback links did not synchronize\n");
      ++g_failures;
      return;
    }
    rollback::FrameInput a;
    rollback::FrameInput b;
    // The size is set once, and both inputs keep their bits from frame to frame; a bit changes
    // only when its turn comes round again.
    a.size = b.size = kInputBytes;
    for (int32_t frame = 0; frame < 90; ++frame) {
      a.frame = b.frame = frame;
      // Buttons pressed and released at different rates on the two sides.
      a.SetBit(frame % 13, (frame / 3) % 2 != 0);
      // The second side uses bits 8 to 26 and the first bits 0 to 12, so the changes fall in
      // different bytes of the four-byte input.
      b.SetBit(8 + frame % 19, (frame / 5) % 2 != 0);
      // Every 17th frame the last byte is overwritten whole, changing several bits at once where
      // the other lines change one.
      if (frame % 17 == 0) b.bits[3] = static_cast<uint8_t>(frame);
      link_a_.SetLocalFrameNumber(frame);
      link_b_.SetLocalFrameNumber(frame);
      link_a_.SendInput(a);
      link_b_.SendInput(b);
      // Acknowledges explicitly on frames 9, 19 and so on up to 89, so that this packet type
      // appears among the seeds.
      if (frame % 10 == 9) link_b_.SendInputAck();
      // Frames 30 to 44 sit on the wire unread: the sides stop acknowledging
      // and the next packets carry every frame since.
      Step(frame == 60 ? 1100 : 16, frame < 30 || frame >= 45);
    }
    // One side goes quiet while the other keeps sending: the quiet one
    // keeps the link alive.
    for (int32_t frame = 90; frame < 110; ++frame) {
      // The first link sends no input in this stretch but is still polled by Step, for 20 steps of
      // 16 ms.
      b.frame = frame;
      link_b_.SetLocalFrameNumber(frame);
      link_b_.SendInput(b);
      Step(16, true);
    }
    link_a_.SendInputAck();
    // The acknowledgement is kept only when the other side reads it, so one more delivering step
    // is needed after sending.
    Step(16, true);
  }

  // Names each file after its message type and position, then checks that the conversation
  // produced all the types. A missing type is a failure, so a change in the links cannot silently
  // shrink the corpus.
  void Write() const {
    // Indexed by the type number of the message, so the order must follow the protocol's type
    // values.
    static const char* const kNames[] = {"invalid", "sync_request", "sync_reply", "input",
                                         "quality_report", "quality_reply", "keep_alive", "input_ack"};
    for (const auto& [type, packets] : seen_) {
      for (size_t i = 0; i < packets.size(); ++i) {
        Put("rollback_packet", "rollback_packet_fuzz", std::string(kNames[type]) + "_" + std::to_string(i) + ".bin",
            packets[i]);
      }
    }
    // Starts at the sync request, leaving out "invalid", which no link is expected to send.
    for (uint8_t type = rollback::kMsgSyncRequest; type <= rollback::kMsgInputAck; ++type) {
      if (seen_.count(type) == 0) {
        std::fprintf(stderr, "fuzzseeds: the rollback links never sent a %s packet\n", kNames[type]);
        ++g_failures;
      }
    }
  }

 private:
  // Satisfies the transport's callback interface and drops what it is given; Carry is the path by
  // which messages reach the links.
  struct Ignore : rollback::Udp::Callbacks {
    void DeliverMessage(uint64_t, const rollback::UdpProtocolMsg&, int32_t) override {}
  };

  // Wires one side to the hub. The environment, transport and link keep pointers to members of
  // this object, and the lambdas capture it, so it has to stay at one address while the links are
  // in use.
  void Setup(rollback::SessionEnvironment& env, storefront::Client& client, rollback::Udp& udp,
             rollback::TransportStats& stats, rollback::UdpProtocol& link, uint64_t peer,
             rollback::ConnectStatus* status, int32_t queue) {
    env.storefront = &client;
    env.now_ms = [this] { return hub_.Now(); };
    // Both sides draw from the same generator with a fixed start value. The order of draws follows
    // the order of the calls, which keeps the packets repeatable.
    env.random = [this] { return random_ = random_ * 1103515245u + 12345u; };
    // Packets are read off the wire here, not by the transport, so they can
    // be kept before the link sees them.
    udp.Init(&client, &ignore_, &stats);
    rollback::EndpointContext context;
    context.environment = &env;
    link.Init(&udp, context, queue, "", 0, peer, status, kInputBytes);
    // The longest jump in Run, 1100 ms, passes the 750 ms notice but stays well below this limit.
    // The link can thus survive the pause; a shorter limit could end the conversation early.
    link.SetDisconnectTimeout(5000);
    link.SetDisconnectNotifyStart(750);
    client.AcceptP2PSessionWithUser(peer);
  }

  // Empties one side's channel. Each packet is decoded, stored as raw bytes and then handed to the
  // link, so the seed and the message the link acts on come from the same bytes.
  void Carry(storefront::Client& reader, rollback::UdpProtocol& link) {
    std::vector<uint8_t> buffer(rollback::kReceiveBufferBytes);
    uint32_t size = 0;
    uint64_t sender = 0;
    while (reader.ReadP2PPacket(buffer.data(), static_cast<uint32_t>(buffer.size()), &size, &sender,
                                rollback::kRollbackChannel)) {
      auto msg = std::make_unique<rollback::UdpProtocolMsg>();
      int32_t frames = 0;
      // A packet that fails to decode is counted and dropped: it neither becomes a seed nor
      // reaches the link.
      if (rollback::DecodeMessage(buffer.data(), size, msg.get(), &frames) != rollback::DecodeError::kNone) {
        std::fprintf(stderr, "fuzzseeds: our own rollback packet (%u bytes) did not decode\n", size);
        ++g_failures;
        continue;
      }
      // Copies the received length only; the rest of the buffer may hold an earlier, longer
      // packet.
      Keep(msg->type, std::vector<uint8_t>(buffer.begin(), buffer.begin() + size));
      link.OnMsg(*msg, static_cast<int32_t>(size));
    }
  }

  // A few of each type: the first ones, and for inputs the longest too.
  void Keep(uint8_t type, std::vector<uint8_t> packet) {
    std::vector<std::vector<uint8_t>>& kept = seen_[type];
    // For inputs the first three packets stay and the fourth place goes to the longest since. If
    // it holds 30 bytes, a packet of 50 replaces it and a later one of 40 is dropped. Other types
    // keep their first two.
    const size_t limit = type == rollback::kMsgInput ? 4 : 2;
    if (kept.size() < limit) {
      kept.push_back(std::move(packet));
    } else if (type == rollback::kMsgInput && packet.size() > kept.back().size()) {
      kept.back() = std::move(packet);
    }
  }

  // Moves the clock, lets both links send what is due, then delivers. With deliver false the
  // packets wait in the hub and are read together by the next delivering step.
  void Step(int32_t ms, bool deliver) {
    hub_.Advance(ms);
    link_a_.OnLoopPoll();
    link_b_.OnLoopPoll();
    if (deliver) {
      Carry(b_, link_b_);
      Carry(a_, link_a_);
    }
    // The events are taken out and thrown away, so the links' event queues do not fill up during
    // the long run.
    rollback::EndpointEvent event;
    while (link_a_.GetEvent(&event)) {
    }
    while (link_b_.GetEvent(&event)) {
    }
  }

  // Declared ahead of both clients because their initialisers ask the hub for a backend, and
  // members are built in declaration order.
  storefront::LocalHub hub_;
  storefront::Client a_;
  storefront::Client b_;
  uint32_t random_ = 0x2468ACE1u;
  Ignore ignore_;
  rollback::SessionEnvironment env_a_;
  rollback::SessionEnvironment env_b_;
  rollback::TransportStats stats_a_;
  rollback::TransportStats stats_b_;
  rollback::Udp udp_a_;
  rollback::Udp udp_b_;
  rollback::ConnectStatus status_a_[rollback::kStatusEntries];
  rollback::ConnectStatus status_b_[rollback::kStatusEntries];
  rollback::UdpProtocol link_a_;
  rollback::UdpProtocol link_b_;
  // Ordered by message type; within a type the index becomes the number in the file name.
  std::map<uint8_t, std::vector<std::vector<uint8_t>>> seen_;
};

void RollbackPackets() {
  RollbackWire wire;
  wire.Run();
  wire.Write();
}

// A kind byte, then the form: a member summary, a selection entry, the
// start of a profile message and of a stored record.
void OnlineStanding() {
  auto r = std::make_unique<online::OnlinePlayerRecord>();
  r->SetStoredId(0x0110000100000042ull);
  r->SetName("Seed");
  r->SetClass(8, 2, 40);
  r->select.Set(4, 43, 0, 1, true, 3, 2);
  // The zero fill also supplies the kind byte, 0 for a member summary; the writer starts one byte
  // later.
  std::vector<uint8_t> summary(1 + online::kMemberSummaryBytes, 0);
  online::WriteMemberSummary(*r, false, summary.data() + 1);
  Put("online_standing", "online_standing_fuzz", "summary.bin", summary.data(), summary.size());
  // Filled with 1 so that the first byte is the kind of a selection entry; WriteLong then writes
  // from the second byte on.
  std::vector<uint8_t> select(1 + online::kSelectLongBytes, 1);
  online::BeWriter w(select.data() + 1, online::kSelectLongBytes);
  r->select.WriteLong(w);
  Put("online_standing", "online_standing_fuzz", "select.bin", select.data(), select.size());
  std::vector<uint8_t> profile(online::kProfileMessageBytes);
  online::WriteProfileMessage(*r, profile.data());
  profile.insert(profile.begin(), 2);
  // Only the first 400 bytes are stored, the kind byte included, which keeps the seed small. The
  // message must therefore be at least 399 bytes long.
  Put("online_standing", "online_standing_fuzz", "profile_head.bin", profile.data(), 400);
  std::vector<uint8_t> stored = r->Serialize(99);
  stored.insert(stored.begin(), 3);
  // Cut to 400 bytes like the profile, so the serialized record must also supply at least 399.
  Put("online_standing", "online_standing_fuzz", "record_head.bin", stored.data(), 400);
}

// Channel-0 packets as the queue and the bulk transfer write them: a data
// packet, its acknowledgement, an unsequenced packet, the first chunk of a
// block, a probe and an answer.
class SeedLink : public online::PeerPacketLink {
 public:
  explicit SeedLink(uint64_t id) : id_(id) {}
  uint64_t LocalId() const override { return id_; }
  // Stores a copy and reports success without passing the packet on. Whatever the other side
  // should see is handed over by the caller, which makes the order of the exchange explicit.
  int32_t SendPeerPacket(uint64_t, const uint8_t* data, uint32_t length) override {
    sent.emplace_back(data, data + length);
    return online::kPeerSendOk;
  }
  std::vector<std::vector<uint8_t>> sent;

 private:
  uint64_t id_;
};

void ChannelPackets() {
  constexpr uint64_t kA = 0x0110000100000A01ull, kB = 0x0110000100000B02ull;
  SeedLink a(kA), b(kB);
  online::CNetPacketQueue qa, qb;
  qa.Configure(online::kMemberQueueId, online::kMemberQueueSlotBytes, 6, &a);
  qb.Configure(online::kMemberQueueId, online::kMemberQueueSlotBytes, 6, &b);
  qa.ResetForPeer(online::PeerInfoForId(kB));
  qb.ResetForPeer(online::PeerInfoForId(kA));
  const uint8_t message[] = {0, 3, 'h', 'e', 'l', 'l', 'o'};
  // The order of these two sends decides the seeds: the data packet becomes sent[0] and the
  // unsequenced one sent[1].
  qa.PushSend(message, sizeof message);
  qa.SendUnsequenced(message, sizeof message);
  online::QueuePacketHeader h;
  online::PeerSource from;
  from.sender = kA;
  // The first queue's packet is parsed as coming from its own id and given to the second queue,
  // whose reply collects in the other link.
  if (online::ParseQueuePacket(a.sent[0].data(), static_cast<uint32_t>(a.sent[0].size()), kA, &h)) qb.OnData(from, h);
  Put("channel_packet", "channel_packet_fuzz", "data.bin", a.sent[0]);
  Put("channel_packet", "channel_packet_fuzz", "plain.bin", a.sent[1]);
  // The acknowledgement is written only if the second queue sent one.
  if (!b.sent.empty()) Put("channel_packet", "channel_packet_fuzz", "ack.bin", b.sent[0]);

  SeedLink ba(kA), bb(kB);
  online::NetBulkTransfer ta, tb;
  ta.Init(&ba);
  tb.Init(&bb);
  ta.SetPeer(online::PeerInfoForId(kB));
  tb.SetPeer(online::PeerInfoForId(kA));
  // Both ends get the same session number, as they take part in one transfer.
  ta.SetSessionNumber(7);
  tb.SetSessionNumber(7);
  ta.SetSendSource(1500);
  tb.SetReceiveTarget();
  // The receiver is started before the sender, so it is ready when the probe is handed to it.
  tb.StartReceive();
  ta.StartSend();
  // The tick sends the probe, which must exist before sent[0] is read below.
  ta.Tick();
  online::BulkPacket p;
  if (online::ParseBulkPacket(ba.sent[0].data(), static_cast<uint32_t>(ba.sent[0].size()), kA, &p)) tb.OnChunk(from, p);
  // The source changes to the other side, because the answer travels back. Handing it to the
  // sender is what can release the first chunk, found in sent[1].
  from.sender = kB;
  if (online::ParseBulkPacket(bb.sent[0].data(), static_cast<uint32_t>(bb.sent[0].size()), kB, &p)) ta.OnAnswer(from, p);
  Put("channel_packet", "channel_packet_fuzz", "probe.bin", ba.sent[0]);
  Put("channel_packet", "channel_packet_fuzz", "answer.bin", bb.sent[0]);
  if (ba.sent.size() > 1) Put("channel_packet", "channel_packet_fuzz", "chunk0.bin", ba.sent[1]);
}

}  // namespace

// Good packets of every channel-0 control kind, so that the search starts
// past each reader's size and sender checks.
void GamePackets() {
  constexpr uint64_t kId = 0x0110000100000042ull;
  // One buffer serves all the fixed packets in turn. The encoder is an argument of put, so it has
  // filled the buffer before the seed is written. It must be large enough for each of them, as
  // most encoders are given no capacity.
  uint8_t b[online::kLinkRequestOpenBytes];
  auto put = [](const char* name, const uint8_t* data, size_t n) {
    Put("net_game_packets", "net_game_packets_fuzz", name, data, n);
  };
  online::LinkRequest link;
  link.sender = kId;
  put("link_request.bin", b, online::EncodeLinkRequest(link, b, sizeof b));
  // Reuses the request with a record attached, so the second seed is the longer, open form from
  // the same sender.
  link.has_record = true;
  link.record.account = kId;
  put("link_request_open.bin", b, online::EncodeLinkRequest(link, b, sizeof b));
  put("link_response.bin", b, online::EncodeLinkResponse(online::LinkResponse{kId, 1, 3}, b));
  online::RelayControl control;
  control.sender = kId;
  control.sequence = 9;
  put("relay_resend.bin", b, online::EncodeRelayControl(control, b));
  online::EndPacket end;
  end.sender = kId;
  end.kind = online::NET_REQUEST_TYPE__END_RESPONSE;
  put("end_response.bin", b, online::EncodeEndPacket(end, b));
  put("join_request.bin", b, online::EncodeRoomJoinRequest(online::RoomJoinRequest{kId, kId, 4}, b));
  put("join_response.bin", b, online::EncodeRoomJoinResponse(online::RoomJoinResponse{0, kId, 0, 2}, b));
  put("room_signal.bin", b, online::EncodeRoomSignal(kId, b));
  put("keep_alive.bin", b, online::EncodeKeepAlive(kId, b));
  put("echo.bin", b, online::EncodeEcho(online::EchoPacket{128, 1, 2, 3}, b));
  put("ping.bin", b, online::EncodePing(144, 77, b));
  // A relay batch of two records: entries, then another kind's body.
  std::vector<uint8_t> batch = {online::NET_REQUEST_TYPE__RELAY_DATA};
  // Writes the id with its highest byte first: 01 10 00 01 00 00 00 42.
  for (int shift = 56; shift >= 0; shift -= 8) batch.push_back(static_cast<uint8_t>(kId >> shift));
  batch.push_back(5);
  batch.push_back(2);
  online::RelayEntry entries[2] = {{{1, 2, 3}, 1}, {{4, 5, 6}, 0}};
  uint8_t rec[online::kRelayRecordMaxBytes];
  size_t n = online::EncodeRelayEntries(10, 1, entries, 2, rec, sizeof rec);
  // The record is copied out before the next one is encoded into the same scratch buffer.
  batch.insert(batch.end(), rec, rec + n);
  const uint8_t body[3] = {7, 8, 9};
  n = online::EncodeRelayRecord(11, 6, body, 3, rec, sizeof rec);
  batch.insert(batch.end(), rec, rec + n);
  put("relay_batch.bin", batch.data(), batch.size());
}

// One good message of each room message form, each behind the slot-count
// byte the harness reads first (3: a room of three).
void RoomMessages() {
  // One byte longer than the largest message, because the harness's byte sits in front. The
  // encoders write from b + 1 with the capacity of the message alone.
  uint8_t b[online::kRoomMessageMax + 1];
  auto put = [&b](const char* name, size_t n) {
    // Set on each call, after the message has been encoded behind it; the written length is the
    // message plus this byte.
    b[0] = 2;
    Put("room_messages", "room_messages_fuzz", name, b, n + 1);
  };
  uint8_t* m = b + 1;
  const size_t cap = online::kRoomMessageMax;
  online::RoomFields f;
  f.type = online::kRoomMemberStep;
  f.count = 2;
  f.field[0] = 3;
  put("member_step.bin", online::EncodeRoomFields(f, m, cap));
  // The same structure is reused with its count still 2; only the type and the two fields change.
  f.type = online::kRoomSideValue;
  f.field[0] = 1;
  f.field[1] = 5;
  put("side_value.bin", online::EncodeRoomFields(f, m, cap));
  put("vs_pick.bin", online::EncodeRoomVsPick(online::RoomVsPick{0, 1, 2, 3, 1}, m, cap));
  put("vs_block.bin", online::EncodeRoomVsBlock(online::RoomVsBlock{}, m, cap));
  online::RoomStatusMessage status;
  status.order_count = 2;
  // Each place in both orders is first marked as having no slot, then the two places in use are
  // filled, matching order_count.
  for (int k = 0; k < online::kRoomSlots; ++k) status.order[k] = status.second[k] = online::kRoomNoSlot;
  status.order[0] = 0;
  status.order[1] = 1;
  status.ids[0] = 0x0110000100000042ull;
  put("status.bin", online::EncodeRoomStatus(status, m, cap));
  online::NetRoomMemberInfo table[online::kRoomSlots];
  put("info_table.bin", online::EncodeRoomInfoTable(table, 3, m, cap));
  online::RoomMemberProfile profile;
  profile.slot = 1;
  profile.requested = 2;
  std::strcpy(profile.info.name, "Guest");
  put("profile.bin", online::EncodeRoomMemberProfile(profile, m, cap));
  put("member_info.bin", online::EncodeRoomMemberInfo(online::RoomMemberInfoMessage{1, profile.info}, m, cap));
  online::RoomSettingsMessage settings;
  settings.length = 4;
  put("settings.bin", online::EncodeRoomSettings(settings, m, cap));
  online::RoomMemberStatusBlock block;
  block.slot = 2;
  // This form carries a full item, so length and record are both set. The next message reuses the
  // block with length 0.
  block.length = online::kRoomItemBytes;
  block.record.valid = 1;
  block.record.chara = 3;
  put("status_of.bin", online::EncodeRoomMemberStatus(online::kRoomMemberStatusOf, block, m, cap));
  block.length = 0;
  put("member_status.bin", online::EncodeRoomMemberStatus(online::kRoomMemberStatus, block, m, cap));
  online::RoomSelectionPage page;
  page.side = 1;
  put("selection_page.bin", online::EncodeRoomSelectionPage(page, m, cap));

  // The receive pass's inputs: a role byte, then {sender, length, message}.
  auto frame = [&b](std::vector<uint8_t>& out, uint8_t who, size_t n) {
    out.push_back(who);
    // The length takes a single byte, so a message given to this helper must not exceed 255 bytes
    // for the frame to match its content.
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), b + 1, b + 1 + n);
  };
  // Role 0: messages as the owner of a room receives them. They are appended in order, the join
  // notice first, and the sender byte changes to 1 for the last.
  std::vector<uint8_t> owner = {0};
  online::RoomFields join;
  join.type = online::kRoomJoinNotice;
  join.count = 1;
  frame(owner, 0, online::EncodeRoomFields(join, m, cap));
  // The block still has length 0 from the member status seed above.
  frame(owner, 0, online::EncodeRoomMemberStatus(online::kRoomMemberStatus, block, m, cap));
  frame(owner, 0, online::EncodeRoomMemberProfile(profile, m, cap));
  frame(owner, 1, online::EncodeRoomVsPick(online::RoomVsPick{0, 1, 2, 3, 1}, m, cap));
  Put("room_receive", "room_receive_fuzz", "owner.bin", owner);
  std::vector<uint8_t> guest = {1};
  // A second member id is added to the earlier status before it is encoded again, so both ordered
  // slots now have an id.
  status.ids[1] = 0x0110000100000F03ull;
  frame(guest, 0, online::EncodeRoomStatus(status, m, cap));
  frame(guest, 0, online::EncodeRoomMemberInfo(online::RoomMemberInfoMessage{2, profile.info}, m, cap));
  frame(guest, 1, online::EncodeRoomFields(join, m, cap));
  Put("room_receive", "room_receive_fuzz", "guest.bin", guest);
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: fuzzseeds SOURCE_DIR DATA_ROOT [packets]\n");
    return 2;
  }
  g_source = argv[1];
  g_data = argv[2];
  // "packets" writes the channel-0 packet seeds alone: they need no data set.
  if (argc == 4) {
    // These three build their seeds entirely in memory, so the data folder is never read, though
    // its argument must still be given.
    GamePackets();
    ChannelPackets();
    RoomMessages();
    return g_failures == 0 ? 0 : 1;
  }
  // The groups run one after another whatever the earlier ones reported, and the shared count
  // decides the exit code at the end.
  GamePackets();
  CharacterData();
  GameFiles();
  Text();
  StateImages();
  Bytes();
  RollbackPackets();
  OnlineStanding();
  ChannelPackets();
  RoomMessages();
  return g_failures == 0 ? 0 : 1;
}
