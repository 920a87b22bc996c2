// Builds the demo data set's music and sound effects from synthesised tones:
//   make_sounds <data root>
// Music: looping Ogg Vorbis pieces under Bgm/ with the two music lists.
// Effects: wave files under se/system/ and the list script of "normal_se";
// each demo fighter's voices under se/<name>/ with its own list script
// "data/<name>/<name>_se_list.txt" (its battle slot's list), and its main
// menu calls under se/mainmenu_se/<name>/, the character select's lines
// under se/charaselect_se/<name>/. The talk's voices under
// se/talk/ and its effects under se/talk/talk_se/.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sound_synth.h"

using namespace sound_tools;

namespace {

constexpr int32_t kRate = 44100;

// The mix: at equal volume settings every effect and voice is heard over
// the music. Each effect is brought to a loudest 50 ms of kEffectLoudness,
// which a mono source keeps less its centre pan: played through the sound
// layer it reaches each speaker at some -14.5 dB, and the music pieces,
// at their loudest near -19 dB there, sit some 4 dB under it (at 0.5 the
// music came within 3 dB of the effects).
constexpr double kMusicLevel = 0.4;
constexpr double kEffectLoudness = -10.0;  // dB of full scale
constexpr double kEffectPeak = 0.95;

// Equal-tempered note frequency, A4 = 440 Hz, n semitones from A4.
double N(int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

struct Piece {
  int number;
  std::string file;
  std::vector<int> bass;    // semitones, one per beat
  std::vector<int> melody;  // semitones, two per beat; 99 = rest
  double beat;
  double loop_pos;
};

std::vector<int16_t> RenderPiece(const Piece& p) {
  std::vector<Note> bass, lead;
  for (int b : p.bass) bass.push_back({N(b - 24), p.beat});
  for (int m : p.melody) lead.push_back({m == 99 ? 0.0 : N(m), p.beat / 2});
  std::vector<int16_t> pcm = Melody(Wave::kSaw, bass, kRate, 2, 0.25 * kMusicLevel);
  Mix(&pcm, Melody(Wave::kSine, lead, kRate, 2, 0.35 * kMusicLevel));
  // A soft pulse on every beat keeps the loop point audible.
  std::vector<Note> pulse;
  for (size_t i = 0; i < p.bass.size(); ++i) {
    pulse.push_back({N(-12), 0.05});
    pulse.push_back({0.0, p.beat - 0.05});
  }
  Mix(&pcm, Melody(Wave::kSquare, pulse, kRate, 2, 0.15 * kMusicLevel));
  return pcm;
}

struct Effect {
  int index;
  std::string file;
  std::vector<int16_t> pcm;
  int type, category, prio;
};


std::vector<int16_t> AtLoudness(std::vector<int16_t> pcm, int32_t rate) {
  const size_t window = static_cast<size_t>(rate / 20);
  double loudest = 0.0, peak = 0.0;
  for (int16_t v : pcm) peak = std::max(peak, std::fabs(v / 32768.0));
  for (size_t start = 0; start < pcm.size(); start += window / 2) {
    const size_t end = std::min(pcm.size(), start + window);
    double energy = 0.0;
    for (size_t i = start; i < end; ++i) energy += (pcm[i] / 32768.0) * (pcm[i] / 32768.0);
    loudest = std::max(loudest, energy / static_cast<double>(window));
    if (end == pcm.size()) break;
  }
  if (loudest <= 0.0 || peak <= 0.0) return pcm;
  double gain = std::pow(10.0, kEffectLoudness / 20.0) / std::sqrt(loudest);
  gain = std::min(gain, kEffectPeak / peak);
  for (int16_t& v : pcm) v = static_cast<int16_t>(std::lround(std::clamp(v * gain, -32767.0, 32767.0)));
  return pcm;
}

// Every effect and voice file is mono.
std::vector<uint8_t> EffectWave(const std::vector<int16_t>& pcm, int32_t rate) {
  return WaveImage(AtLoudness(pcm, rate), 1, rate);
}

std::vector<int16_t> Join(std::vector<int16_t> a, const std::vector<int16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_sounds <data root>\n");
    return 2;
  }
  const std::string root = std::string(argv[1]) + "/";
  bool ok = true;

  const std::vector<Piece> pieces = {
      {0, "battle_a", {0, 0, 3, 3, 5, 5, 3, 3, 0, 0, 3, 3, 7, 7, 5, 3}, {12, 15, 17, 15, 12, 99, 10, 12, 15, 17, 19, 17, 15, 12, 10, 7, 12, 15, 17, 15, 12, 99, 10, 12, 19, 22, 19, 17, 15, 12, 10, 12}, 0.3, 0.0},
      {1, "battle_b", {-2, -2, 1, 1, 3, 3, 5, 5, -2, -2, 1, 1, 3, 5, 6, 5}, {10, 13, 15, 13, 10, 8, 6, 8, 10, 13, 15, 18, 17, 15, 13, 10, 10, 13, 15, 13, 10, 8, 6, 8, 13, 15, 17, 18, 17, 15, 13, 10}, 0.28, 0.56},
      {40, "menu", {0, 5, 7, 5, 0, 5, 7, 12}, {12, 16, 19, 16, 17, 21, 19, 16, 12, 16, 19, 24, 23, 19, 16, 12}, 0.5, 1.0},
      {41, "select", {0, 0, 2, 2, 4, 4, 2, 2}, {16, 19, 21, 19, 18, 16, 14, 16, 16, 19, 21, 23, 21, 19, 18, 16}, 0.35, 0.0},
      {84, "versus", {-5, -5, -5, -4, -5, -5, -5, -2}, {7, 99, 7, 8, 7, 99, 5, 3, 7, 99, 7, 8, 10, 8, 7, 5}, 0.3, 0.0},
      {98, "win", {0, 4, 7, 12}, {12, 16, 19, 24, 19, 16, 12, 99}, 0.4, 0.0},
      {99, "continue", {-3, -3, -5, -5}, {9, 7, 5, 4, 2, 4, 5, 4}, 0.6, 0.0},
      // Game over and game clear.
      {83, "run_end", {0, -4, -7, -5}, {12, 11, 7, 99, 9, 7, 4, 7}, 0.55, 0.0},
  };
  std::string first_list = "; Music list of the demo data: section BGM_nnn per number.\n";
  for (const Piece& p : pieces) {
    const std::vector<int16_t> pcm = RenderPiece(p);
    ok = WriteFile(root + "Bgm/" + p.file + ".ogg", OggVorbisImage(pcm, 2, kRate, 0.1f)) && ok;
    char section[160];
    std::snprintf(section, sizeof section, "[BGM_%03d]\nFile=%s\nIsLoop=1\nLoopPos=%.2f\nVolume=10000\n\n", p.number,
                  p.file.c_str(), p.loop_pos);
    first_list += section;
  }
  // The number 82 plays the menu piece from its start again (title screen).
  first_list += "[BGM_082]\nFile=menu\nIsLoop=1\nLoopPos=0.0\nVolume=8000\n\n";
  ok = WriteText(root + "Bgm/bgm.txt", first_list) && ok;

  // The story folder carries one quiet piece of its own.
  const Piece story = {150, "story", {0, -3, -7, -5}, {12, 99, 9, 99, 5, 7, 9, 7}, 0.7, 0.0};
  ok = WriteFile(root + "BattleRes/talk/st_bgm/story.ogg", OggVorbisImage(RenderPiece(story), 2, kRate, 0.1f)) && ok;
  ok = WriteText(root + "BattleRes/talk/st_bgm/bgm.txt",
                 "; Story music of the demo data.\n[BGM_150]\nFile=story\nIsLoop=1\nLoopPos=0.0\nnorecording=1\n") &&
       ok;

  const std::vector<Effect> effects = {
      {91, "round", Join(Tone(Wave::kSquare, N(7), 0.12, kRate, 1, 0.4), Tone(Wave::kSquare, N(12), 0.25, kRate, 1, 0.4)), 0, -1, -30000},
      {93, "fight", Sweep(Wave::kSaw, N(0), N(12), 0.3, kRate, 1, 0.5), 0, -1, -30000},
      {95, "ko", Sweep(Wave::kSaw, N(12), N(-12), 0.6, kRate, 1, 0.5), 0, -1, -30000},
      {96, "time", Tone(Wave::kSquare, N(-5), 0.4, kRate, 1, 0.4), 0, -1, -30000},
      {97, "counter", Join(Tone(Wave::kSquare, N(14), 0.06, kRate, 1, 0.4), Tone(Wave::kSquare, N(19), 0.14, kRate, 1, 0.4)), 0, -1, -30000},
      {143, "cancel", Sweep(Wave::kSquare, N(5), N(-7), 0.12, kRate, 1, 0.35), 0, 1, 10},
      {150, "cursor", Tone(Wave::kSine, N(15), 0.04, kRate, 1, 0.5), 1, 0, 0},
      {151, "select_decide", Join(Tone(Wave::kSine, N(12), 0.05, kRate, 1, 0.5), Tone(Wave::kSine, N(19), 0.12, kRate, 1, 0.5)), 0, 1, 10},
      {152, "select_cursor", Tone(Wave::kSine, N(19), 0.035, kRate, 1, 0.45), 1, 0, 0},
      {153, "page", Sweep(Wave::kSine, N(7), N(14), 0.06, kRate, 1, 0.45), 1, 0, 0},
      {155, "notice", Join(Tone(Wave::kSine, N(16), 0.08, kRate, 1, 0.4), Tone(Wave::kSine, N(21), 0.16, kRate, 1, 0.4)), 0, -1, -30000},
      {156, "decide", Join(Tone(Wave::kSine, N(7), 0.05, kRate, 1, 0.5), Tone(Wave::kSine, N(14), 0.1, kRate, 1, 0.5)), 0, 1, 10},
      {157, "extra", Tone(Wave::kSquare, N(10), 0.08, kRate, 1, 0.35), 0, 1, 10},
      {160, "error", Tone(Wave::kSquare, N(-14), 0.2, kRate, 1, 0.4), 0, 1, 10},
      {273, "hold", Tone(Wave::kSine, N(3), 0.15, kRate, 1, 0.4), 0, -1, -30000},
      {275, "slide", Sweep(Wave::kSine, N(0), N(7), 0.1, kRate, 1, 0.4), 0, -1, -30000},
      // The main menu's call when nobody has chosen for ten seconds.
      {280, "menu_idle", Join(Tone(Wave::kSine, N(12), 0.08, kRate, 1, 0.35), Tone(Wave::kSine, N(7), 0.12, kRate, 1, 0.35)), 0, -1, -30000},
  };
  // The announcer's calls: synthesised words (a buzz through vowel
  // resonances), the round number, "fight", "draw" and the fighters' names
  // (100 + character number), with the calls' swooshes and the recording
  // mark's chirp.
  const Syllable round = {170, 140, 730, 1090, 300, 870, 0.34, 0.0};
  const Syllable fight = {200, 150, 730, 1090, 270, 2290, 0.3, 0.09};
  const Syllable t_end = {150, 150, 300, 2000, 300, 2000, 0.0, 0.05};
  const std::vector<std::pair<int, std::vector<Syllable>>> calls = {
      {77, {round, {160, 140, 300, 870, 640, 1190, 0.3, 0.0}}},           // round one
      {78, {round, {170, 130, 300, 870, 300, 870, 0.28, 0.04}}},          // round two
      {79, {round, {180, 140, 270, 2290, 270, 2290, 0.3, 0.07}}},         // round three
      {80, {round, {170, 130, 570, 840, 570, 840, 0.3, 0.08}}},           // round four
      {81, {round, {170, 130, 730, 1090, 270, 2290, 0.34, 0.08}}},        // round five
      {82, {round, {180, 150, 400, 1900, 400, 1900, 0.22, 0.08}, t_end}},  // round six
      {83, {round, {175, 150, 530, 1840, 530, 1840, 0.26, 0.08}}},        // round seven
      {84, {round, {180, 140, 530, 1840, 270, 2290, 0.26, 0.0}, t_end}},  // round eight
      {85, {round, {170, 140, 730, 1090, 270, 2290, 0.3, 0.0}}},          // round nine
      {86, {{180, 165, 730, 1090, 270, 2290, 0.25, 0.07}, {165, 150, 640, 1190, 640, 1190, 0.2, 0.0}, round}},  // final round
      {89, {fight, t_end}},
      {94, {{160, 120, 570, 840, 570, 840, 0.45, 0.03}}},  // draw
      {100, {{170, 170, 530, 1840, 530, 1840, 0.15, 0.0}, {160, 160, 450, 800, 450, 800, 0.15, 0.0}, {180, 150, 530, 1840, 270, 2290, 0.3, 0.0}}},  // demo a
      {101, {{170, 170, 530, 1840, 530, 1840, 0.15, 0.0}, {160, 160, 450, 800, 450, 800, 0.15, 0.0}, {185, 150, 270, 2290, 270, 2290, 0.3, 0.0}}},  // demo b
  };
  std::vector<Effect> announcer;
  for (const auto& [index, syllables] : calls) {
    char file[32];
    std::snprintf(file, sizeof file, "call_%03d", index);
    announcer.push_back({index, file, Voice(syllables, kRate, 0.6), 0, -1, -30000});
  }
  announcer.push_back({162, "rec_mark", Join(Tone(Wave::kSine, 1000.0, 0.05, kRate, 1, 0.35), Tone(Wave::kSine, 1500.0, 0.08, kRate, 1, 0.35)), 0, -1, -30000});
  announcer.push_back({163, "call_swoosh", Sweep(Wave::kNoise, 1000.0, 1000.0, 0.3, kRate, 1, 0.2), 0, -1, -30000});
  announcer.push_back({164, "fight_swoosh", Sweep(Wave::kSaw, N(-12), N(12), 0.15, kRate, 1, 0.3), 0, -1, -30000});
  std::map<int, const Effect*> by_index;
  for (const Effect& e : announcer) {
    ok = WriteFile(root + "se/system/" + e.file + ".wav", EffectWave(e.pcm, kRate)) && ok;
    by_index[e.index] = &e;
  }
  for (const Effect& e : effects) {
    ok = WriteFile(root + "se/system/" + e.file + ".wav", EffectWave(e.pcm, kRate)) && ok;
    by_index[e.index] = &e;
  }
  std::string list =
      "// System sounds of the menus and the battle announcer: one status\n"
      "// entry per element number, empty entries are null.\n"
      "SeList_Table <- {\n"
      "  Volume = 10000\n"
      "  TableNum = 1\n"
      "  UseTable = 0\n"
      "  BattlePath = -1\n"
      "  Path = [\"se/system/\"]\n"
      "  Status = [\n";
  const int last = by_index.rbegin()->first;
  for (int i = 0; i <= last; ++i) {
    auto it = by_index.find(i);
    char line[200];
    if (it == by_index.end()) {
      std::snprintf(line, sizeof line, "    /* %3d */ null,\n", i);
    } else {
      const Effect& e = *it->second;
      std::snprintf(line, sizeof line,
                    "    /* %3d */ { file = \"%s\", path = 0, type = %d, category = %d, prio = %d, volume = 10000 },\n",
                    i, e.file.c_str(), e.type, e.category, e.prio);
    }
    list += line;
  }
  list += "  ]\n}\n";
  ok = WriteText(root + "se/normal_se_list.txt", list) && ok;

  // The fighters' voices: a shout for an attack and a grunt when hit, pitched
  // apart so the two fighters sound different.
  for (const auto& [name, pitch] : std::vector<std::pair<std::string, int>>{{"demo_a", 0}, {"demo_b", -5}}) {
    ok = WriteFile(root + "se/" + name + "/attack.wav",
                   EffectWave(Sweep(Wave::kSaw, N(pitch + 3), N(pitch - 2), 0.15, kRate, 1, 0.4), kRate)) && ok;
    ok = WriteFile(root + "se/" + name + "/damage.wav",
                   EffectWave(Sweep(Wave::kSquare, N(pitch - 4), N(pitch - 12), 0.2, kRate, 1, 0.4), kRate)) && ok;
    ok = WriteText(root + "data/" + name + "/" + name + "_se_list.txt",
                   "// The voices of " + name + ": element 0 its attack shout, 1 its hit grunt.\n"
                   "SeList_Table <- {\n"
                   "  Volume = 10000\n"
                   "  Path = [\"se/" + name + "/\"]\n"
                   "  Status = [\n"
                   "    { file = \"attack\", path = 0, type = 0, category = 0, prio = 10, volume = 10000 },\n"
                   "    { file = \"damage\", path = 0, type = 0, category = 1, prio = 10, volume = 10000 },\n"
                   "  ]\n"
                   "}\n") && ok;
  }
  // The main menu's navigator names each entry: voice n of the menu table
  // is se/mainmenu_se/<fighter>/sys_010_s_07<nn>, two syllables whose
  // vowels step with the number, in each fighter's own pitch.
  for (const auto& [name, base] : std::vector<std::pair<std::string, double>>{{"demo_a", 180.0}, {"demo_b", 140.0}}) {
    for (int n = 0; n <= 15; ++n) {
      const double f1 = 300.0 + 30.0 * n, f2 = 2200.0 - 80.0 * n;
      const std::vector<Syllable> word = {{base * 1.1, base, f1, f2, f1 + 200.0, f2 - 300.0, 0.14, 0.0},
                                          {base, base * 0.85, 700.0, 1100.0, f1, f2, 0.18, 0.02}};
      char file[96];
      std::snprintf(file, sizeof file, "se/mainmenu_se/%s/sys_010_s_07%02d.wav", name.c_str(), n);
      ok = WriteFile(root + file, EffectWave(Voice(word, 22050, 0.5), 22050)) && ok;
    }
    // sys_010_s_0600: the call the title speaks and the sound page plays as
    // the voice volume's sample, three syllables rising then falling.
    const std::vector<Syllable> call = {{base, base * 1.15, 350.0, 2000.0, 600.0, 1500.0, 0.12, 0.0},
                                        {base * 1.2, base * 1.1, 650.0, 1100.0, 400.0, 2100.0, 0.12, 0.02},
                                        {base * 1.05, base * 0.8, 500.0, 900.0, 500.0, 900.0, 0.22, 0.02}};
    ok = WriteFile(root + "se/mainmenu_se/" + name + "/sys_010_s_0600.wav", EffectWave(Voice(call, 22050, 0.5), 22050)) &&
         ok;
  }
  // The gallery's voice lists (se/gallery/): each fighter's ready call and
  // its victory cheer, four and three syllables in its own pitch.
  for (const auto& [name, base] : std::vector<std::pair<std::string, double>>{{"demo_a", 190.0}, {"demo_b", 130.0}}) {
    for (int line = 0; line < 2; ++line) {
      std::vector<Syllable> call;
      const int syllables = line == 0 ? 4 : 3;
      for (int n = 0; n < syllables; ++n) {
        const double f1 = 380.0 + 90.0 * ((n + 2 * line) % 4), f2 = 2000.0 - 170.0 * ((n + line) % 5);
        const double lift = line == 1 ? 1.1 + 0.08 * n : 1.0 - 0.04 * n;
        call.push_back({base * lift, base * lift * 0.95, f1, f2, f1 + 60.0, f2 - 120.0, 0.14, n == 0 ? 0.0 : 0.02});
      }
      const std::string file = "se/gallery/" + name + (line == 0 ? "_ready.wav" : "_cheer.wav");
      ok = WriteFile(root + file, EffectWave(Voice(call, 22050, 0.5), 22050)) && ok;
    }
  }
  // The character select's lines (se/charaselect_se/<fighter>/): two idle
  // calls while the cursor rests on the fighter, then its shout when it is
  // chosen; three, four and two syllables in the fighter's own pitch.
  for (const auto& [name, base] : std::vector<std::pair<std::string, double>>{{"demo_a", 185.0}, {"demo_b", 135.0}}) {
    const int syllables[3] = {3, 4, 2};
    for (int line = 0; line < 3; ++line) {
      std::vector<Syllable> call;
      for (int n = 0; n < syllables[line]; ++n) {
        const double f1 = 420.0 + 110.0 * ((n + line) % 4), f2 = 1900.0 - 150.0 * ((n * 2 + line) % 5);
        const double lift = line == 2 ? 1.25 - 0.1 * n : 1.0 + 0.03 * n;
        call.push_back({base * lift * 1.05, base * lift, f1, f2, f1 + 80.0, f2 - 150.0, line == 2 ? 0.16 : 0.12,
                        n == 0 ? 0.0 : 0.02});
      }
      char file[128];
      std::snprintf(file, sizeof file, "se/charaselect_se/%s/%s_00_400%d.wav", name.c_str(), name.c_str(), line);
      ok = WriteFile(root + file, EffectWave(Voice(call, 22050, 0.5), 22050)) && ok;
    }
  }
  // The demo story's voices (se/talk/): a short burbled phrase per line, a
  // syllable for every few words, each fighter in its own pitch; and the
  // talk's effect (se/talk/talk_se/): the harbour master's fist on the door.
  struct TalkLine {
    const char* file;
    double pitch;
    int syllables;
  };
  const TalkLine lines[] = {{"demo_a_0101", 180.0, 7}, {"demo_b_0101", 140.0, 5}, {"demo_a_0102", 180.0, 8},
                            {"harbour_0101", 105.0, 6}, {"demo_b_0102", 140.0, 7}, {"demo_a_0103", 185.0, 4}};
  for (const TalkLine& line : lines) {
    std::vector<Syllable> phrase;
    for (int n = 0; n < line.syllables; ++n) {
      // The vowels wander; the pitch falls towards the end of the phrase.
      const double f1 = 350.0 + 90.0 * ((n * 5) % 7), f2 = 2100.0 - 170.0 * ((n * 3) % 8);
      const double fall = 1.0 - 0.04 * n;
      phrase.push_back({line.pitch * 1.05 * fall, line.pitch * fall, f1, f2, f1 + 60.0, f2 - 120.0, 0.13,
                        n % 3 == 0 ? 0.03 : 0.0});
    }
    ok = WriteFile(root + "se/talk/" + line.file + ".wav", EffectWave(Voice(phrase, 22050, 0.45), 22050)) && ok;
  }
  {
    std::vector<int16_t> knock = Tone(Wave::kNoise, 0.0, 0.05, kRate, 1, 0.6);
    Mix(&knock, Sweep(Wave::kSine, 120.0, 50.0, 0.25, kRate, 1, 0.7));
    ok = WriteFile(root + "se/talk/talk_se/door_bang.wav", EffectWave(knock, kRate)) && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "make_sounds: could not write the sounds under %s\n", root.c_str());
    return 1;
  }
  return 0;
}
