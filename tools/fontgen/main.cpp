// fontgen demo DATA_ROOT SOURCE_DIR
//   Builds every font file of the demo data set: the language fonts with
//   their lists, the grid fonts of the system font, the fixed bottom-line
//   font, the extended glyph images and the CG image cells.
// fontgen font PATTERN SIZE OUT_FOLDER NAME TEXT_FILE...
//   One bitmap font of the code points used in the text files (plus ASCII).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fontgen.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so callers see no difference between
// missing and empty.
std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Creates the parent folders first. An error there is not reported on its own: the file then fails
// to open and the result is false.
bool WriteText(const fs::path& p, const std::string& text) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary);
  f << text;
  return static_cast<bool>(f);
}

bool WritePng(const fs::path& p, const gfx::DecodedImage& img) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::vector<uint8_t> b = gfx::EncodePng(img.width, img.height, img.pixels.data());
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

// Lines joined with CR LF, as every list file of the game is written.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Every code point of the demo texts: the data sources and the sample text.
std::vector<uint32_t> TextCodePoints(const fs::path& source) {
  std::vector<uint32_t> cps;
  std::error_code ec;
  // The error-code forms keep a missing data folder from throwing; the walk then yields nothing.
  // An error midway ends the walk, and the code points found so far are kept.
  for (auto it = fs::recursive_directory_iterator(source / "data", ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    auto ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".csv" || ext == ".txt")) fontgen::AppendUtf8CodePoints(ReadAll(it->path()), &cps);
  }
  fontgen::AppendUtf8CodePoints(ReadAll(source / "tools/fontgen/sample_text.txt"), &cps);
  return cps;
}

// One font file to build. The folder carries its own trailing slash or is empty, and the set
// number chooses a branch in CodePointsOfSet.
struct FontJob {
  const char* folder;  // language folder ("" for Japanese)
  const char* name;
  const char* pattern;
  int32_t size;
  int set;  // 0 Japanese, 1 Chinese/Korean, 2 Latin
};

// The output name and the source pattern are independent: the name is what LanguageLists writes
// into its size table, the pattern is what fontconfig is asked for. A renamed entry here must be
// renamed there too.
const FontJob kJobs[] = {
    {"", "NewCezanne-B_18", "Noto Sans CJK JP:style=Bold", 18, 0},
    {"", "NewCezanne-B_22", "Noto Sans CJK JP:style=Bold", 22, 0},
    {"", "NewCezanne-B_30", "Noto Sans CJK JP:style=Bold", 30, 0},
    {"", "RodinCattleya-B_16", "IPAGothic", 16, 0},
    {"lang_en/", "NewCezanne-B_16", "Noto Sans CJK JP:style=Bold", 16, 0},
    {"lang_tc/", "NotoSansCJKtc-Bold_18", "Noto Sans CJK TC:style=Bold", 18, 1},
    {"lang_tc/", "NotoSansCJKtc-Bold_22", "Noto Sans CJK TC:style=Bold", 22, 1},
    {"lang_tc/", "NotoSansCJKtc-Bold_30", "Noto Sans CJK TC:style=Bold", 30, 1},
    {"lang_tc/", "NotoSansCJKtc-DemiLight_16", "Noto Sans CJK TC:style=Regular", 16, 1},
    {"lang_sc/", "NotoSansCJKsc-Bold_18", "Noto Sans CJK SC:style=Bold", 18, 1},
    {"lang_sc/", "NotoSansCJKsc-Bold_22", "Noto Sans CJK SC:style=Bold", 22, 1},
    {"lang_sc/", "NotoSansCJKsc-Bold_30", "Noto Sans CJK SC:style=Bold", 30, 1},
    {"lang_sc/", "NotoSansCJKsc-DemiLight_16", "Noto Sans CJK SC:style=Regular", 16, 1},
    {"lang_kr/", "NotoSansCJKkr-Bold_18", "Noto Sans CJK KR:style=Bold", 18, 1},
    {"lang_kr/", "NotoSansCJKkr-Bold_22", "Noto Sans CJK KR:style=Bold", 22, 1},
    {"lang_kr/", "NotoSansCJKkr-Bold_30", "Noto Sans CJK KR:style=Bold", 30, 1},
    {"lang_kr/", "NotoSansCJKkr-DemiLight_16", "Noto Sans CJK KR:style=Regular", 16, 1},
};

const char* const kLatinFolders[] = {"lang_fr/", "lang_it/", "lang_de/", "lang_es/"};
// Demo builds each size for each Latin folder, 16 fonts in all. LanguageLists walks the same array
// for its last rows, so the order here also fixes the order of those rows.
const int32_t kLatinSizes[] = {14, 18, 24, 12};

// Ranges may overlap each other and the text, because GenerateFont sorts the list and drops
// duplicates.
std::vector<uint32_t> CodePointsOfSet(int set, const std::vector<uint32_t>& text) {
  std::vector<uint32_t> cps;
  fontgen::AppendRange(0x20, 0x7E, &cps);
  if (set == 2) {
    fontgen::AppendRange(0xA0, 0xFF, &cps);
    for (uint32_t c : {0x20ACu, 0x152u, 0x153u, 0x160u, 0x161u, 0x17Du, 0x17Eu, 0x178u}) cps.push_back(c);
    // The Latin set ends here, so the demo texts add nothing to it.
    return cps;
  }
  fontgen::AppendRange(0x3000, 0x303F, &cps);  // CJK punctuation
  fontgen::AppendRange(0xFF01, 0xFF5E, &cps);  // full-width forms
  fontgen::AppendRange(0x25A0, 0x25FF, &cps);  // shapes (the emphasis mark)
  fontgen::AppendRange(0x2010, 0x2026, &cps);
  if (set == 0) {
    fontgen::AppendRange(0x3041, 0x30FF, &cps);  // kana
    fontgen::AppendRange(0xFF61, 0xFF9F, &cps);  // half-width kana
  }
  // ASCII is already covered by the first range, so only the other characters are taken over from
  // the texts.
  for (uint32_t c : text)
    if (c >= 0x80) cps.push_back(c);
  return cps;
}

// Builds and writes one font, reporting a failure under the font's name. Larger sizes get larger
// pages: 18 uses 512 x 512, 22 and 30 use 1024 x 1024.
bool Generate(const std::string& pattern, int32_t size, const std::vector<uint32_t>& cps, const fs::path& folder,
              const std::string& name) {
  fontgen::FontRequest r;
  r.pattern = pattern;
  r.pixel_size = size;
  r.code_points = cps;
  r.page_size = size >= 22 ? 1024 : 512;
  r.name = name;
  fontgen::GeneratedFont font;
  std::string error;
  if (!fontgen::GenerateFont(r, &font, &error) || !fontgen::WriteFont(folder.string(), font, &error)) {
    std::fprintf(stderr, "fontgen: %s: %s\n", name.c_str(), error.c_str());
    return false;
  }
  return true;
}

// A simple picture for button marks and glyph images: a filled disc with a
// lighter ring, its shade picked by the cell number.
void DrawMark(gfx::DecodedImage* img, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t n) {
  const uint32_t shades[] = {0xFFE04040u, 0xFF40A0E0u, 0xFF40C060u, 0xFFE0C040u, 0xFFA060E0u, 0xFFE08040u};
  uint32_t c = shades[n % 6];
  float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
  // The radius stays one pixel inside the shorter side. A 32 x 16 cell gives centre (16, 8) and
  // radius 7, a round disc in the middle of a wide cell.
  float r = static_cast<float>(std::min(w, h)) / 2 - 1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Distances are measured from pixel centres, which keeps the disc symmetric in cells of even
      // size.
      float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      float d = dx * dx + dy * dy;
      if (d > r * r) continue;
      // The outer two pixels of the radius form the ring. With radius 7, squared distances above
      // 25 and up to 49 are white and smaller ones take the shade.
      uint32_t px = d > (r - 2) * (r - 2) ? 0xFFFFFFFFu : c;
      img->pixels[static_cast<size_t>(y0 + y) * img->width + static_cast<size_t>(x0 + x)] = px;
    }
}

// All pixels start as zero, fully transparent, so what lies outside the discs stays invisible.
gfx::DecodedImage Blank(uint32_t w, uint32_t h) {
  gfx::DecodedImage img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<size_t>(w) * h, 0);
  return img;
}

// Draws the five grid pictures and collects one INI section for each, then writes the INI once all
// of them succeeded. A failed picture returns early and leaves the INI unwritten.
bool SystemFonts(const fs::path& root) {
  std::string error;
  const int32_t cells[5] = {12, 16, 20, 24, 32};
  std::vector<std::string> ini;
  for (int e = 0; e < 5; ++e) {
    const int32_t cell = cells[e];
    const int32_t columns = 256 / cell;
    // Rounds up the rows needed for the 95 printable characters. Cell 24 has 10 columns and 10
    // rows, 240 pixels, which fits 256; cell 32 has 8 columns and 12 rows, 384 pixels, so its
    // picture becomes 512 high.
    const int32_t rows_needed = (95 + columns - 1) / columns;
    int32_t height = 256;
    if (e == 1) height = 256;  // button marks below the letters
    else if (rows_needed * cell > 256) height = 512;
    int32_t adv[256];
    gfx::DecodedImage img = fontgen::RenderGrid("DejaVu Sans:style=Bold", cell, columns, 256, height, adv, &error);
    if (img.pixels.empty()) {
      std::fprintf(stderr, "fontgen: system font: %s\n", error.c_str());
      return false;
    }
    // The 16-pixel letters fill six rows, so the marks begin at y = 96. Each is two cells wide,
    // eight to a row, and the 40 marks take five rows down to y = 176.
    if (e == 1)
      for (int32_t c = 0; c < 40 && (6 + c / 8) * 16 + 16 <= height; ++c) DrawMark(&img, (c * 32) % 256, (6 + c / 8) * 16, 32, 16, c);
    char name[64];
    std::snprintf(name, sizeof name, "sysfont%02d", e);
    if (!WritePng(root / "grpdat/System" / (std::string(name) + ".png"), img)) return false;
    char section[16];
    std::snprintf(section, sizeof section, "[DATA%02d]", e);
    ini.push_back(section);
    ini.push_back("TexWidth=256");
    ini.push_back("TexHeight=" + std::to_string(height));
    ini.push_back("FontWidth=" + std::to_string(cell));
    ini.push_back("FontHeight=" + std::to_string(cell));
    ini.push_back("FontWidthNum=" + std::to_string(columns));
    ini.push_back("FontStartU=0");
    ini.push_back("FontStartV=0");
    // The default width is that of 'n', or half a cell when the font gave it no advance.
    ini.push_back("Default=" + std::to_string(adv[int{'n'}] > 0 ? adv[int{'n'}] : cell / 2));
    for (int b = 33; b < 127; ++b) {
      if (b == '=' || b == ',' || b == '/' || b == '[' || b == ';') continue;  // the INI reader's own characters
      ini.push_back(std::string("<") + static_cast<char>(b) + ">=" + std::to_string(adv[b]));
    }
    // The picture's name goes in without the ".png" it was saved under.
    ini.push_back(std::string("FileName=./grpdat/System/") + name);
    ini.push_back("");
  }
  if (!WriteText(root / "System/_sysfont.ini", CrLf(ini))) return false;
  // The fixed 16 x 16 bottom-line font.
  int32_t adv[256];
  // Sixteen columns of 16-pixel cells fill the 256-pixel width exactly. The advances are required
  // by the call but not used for this font.
  gfx::DecodedImage fixed = fontgen::RenderGrid("DejaVu Sans Mono:style=Bold", 16, 16, 256, 256, adv, &error);
  if (fixed.pixels.empty() || !WritePng(root / "grpdat/System/sys_font00.png", fixed)) return false;
  return true;
}

bool GlyphImages(const fs::path& root) {
  std::vector<std::string> list;
  for (int32_t cell : {24, 32}) {
    gfx::DecodedImage page = Blank(static_cast<uint32_t>(cell * 8), static_cast<uint32_t>(cell * 4));
    // Eight columns by four rows of marks fill the page: 192 x 96 pixels for cell 24, 256 x 128
    // for cell 32.
    for (int32_t n = 0; n < 32; ++n) DrawMark(&page, (n % 8) * cell, (n / 8) * cell, cell, cell, n);
    std::string base = "grpdat/FontEx/fontex" + std::to_string(cell);
    if (!WritePng(root / (base + "_000.png"), page)) return false;
    // The list names the picture without the "_000.png" ending, for example
    // "24,grpdat/FontEx/fontex24,1".
    list.push_back(std::to_string(cell) + "," + base + ",1");
  }
  // The win messages' picture font is the menu sheets tool's: two tools
  // writing one file left it to the build order which one a run read.
  return WriteText(root / "grpdat/FontEx/FontExList.csv", CrLf(list));
}

bool LanguageLists(const fs::path& root) {
  bool ok = WriteText(root / "System/LanguageFirstPathList.csv",
                      CrLf({"japanese,", "english,lang_en/", "tchinese,lang_tc/", "schinese,lang_sc/",
                            "koreana,lang_kr/", "french,lang_fr/", "italian,lang_it/", "german,lang_de/",
                            "spanish,lang_es/"}));
  // Size rows follow the font description rows; the demo fonts are drawn at
  // their own line heights.
  const char* names[36] = {"NewCezanne-B_18", "NewCezanne-B_22", "NewCezanne-B_30", "RodinCattleya-B_16",
                           "NewCezanne-B_16"};
  // Entries beyond the five given are zero, and their names are null. Rows that no later branch
  // fills therefore come out as "unused" with size 0.
  const int32_t sizes[36] = {18, 22, 30, 16, 16};
  std::vector<std::string> rows = {"row,name,width,height"};
  for (int i = 0; i < 36; ++i) {
    std::string name = names[i] ? names[i] : "unused";
    int32_t s = sizes[i];
    // Twelve rows, three language tags by four fonts. For i = 13 the offset is 5, giving tag "sc"
    // and "Bold_22", so the row names NotoSansCJKsc-Bold_22 at 22. These names must match the ones
    // in kJobs.
    if (i >= 8 && i < 20) {
      static const char* const tags[] = {"tc", "sc", "kr"};
      static const char* const kinds[] = {"Bold_18", "Bold_22", "Bold_30", "DemiLight_16"};
      static const int32_t ss[] = {18, 22, 30, 16};
      name = std::string("NotoSansCJK") + tags[(i - 8) / 4] + "-" + kinds[(i - 8) % 4];
      s = ss[(i - 8) % 4];
    } else if (i >= 20) {
      // The last sixteen rows repeat the four Latin sizes four times; i = 22 gives the third size,
      // 24.
      s = kLatinSizes[(i - 20) % 4];
      name = "TT_RodinCattleya-B_" + std::to_string(s);
    }
    // Row numbers in the file count from 1 while i counts from 0. The one size serves as both
    // width and height.
    rows.push_back(std::to_string(i + 1) + "," + name + "," + std::to_string(s > 0 ? s : 0) + "," +
                   std::to_string(s > 0 ? s : 0));
  }
  // Here a failed write skips the remaining lists, since the && stops before the next call.
  ok = ok && WriteText(root / "System/str_jp/LanguageFontSize.csv", CrLf(rows));
  ok = ok && WriteText(root / "System/str_jp/SystemMessage.csv",
                       CrLf({"0,The connection was lost.", "1,Saving. Do not turn off the power.",
                             "2,Could not save the play data.", "3,The room is full.", "4,Returning to the title."}));
  ok = ok && WriteText(root / "System/str_jp/key_guide_replace_word.csv",
                       CrLf({"BTN_A,A Button", "BTN_B,B Button", "BTN_START,START"}));
  ok = ok && WriteText(root / "System/str_jp/global_replace_word.csv",
                       CrLf({"GAME_TITLE,Demo Fighters", "PLAYER,Player", "CPU,Computer"}));
  return ok;
}

// Runs each step even after a failure: the call stands to the left of "&& ok", so it is made first
// and its result is combined afterwards. One run thus reports the errors of many fonts.
int Demo(const fs::path& root, const fs::path& source) {
  std::vector<uint32_t> text = TextCodePoints(source);
  bool ok = true;
  for (const FontJob& j : kJobs)
    ok = Generate(j.pattern, j.size, CodePointsOfSet(j.set, text), root / j.folder / "grpdat/Font", j.name) && ok;
  for (const char* folder : kLatinFolders)
    for (int32_t s : kLatinSizes)
      ok = Generate("DejaVu Sans:style=Bold", s, CodePointsOfSet(2, text), root / folder / "grpdat/Font",
                    "TT_RodinCattleya-B_" + std::to_string(s)) &&
           ok;
  ok = SystemFonts(root) && ok;
  ok = GlyphImages(root) && ok;
  ok = LanguageLists(root) && ok;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  // 2 marks a command line that matched neither form; the work itself returns 0 or 1, so the usage
  // text appears for bad arguments only.
  int rc = 2;
  if (a.size() == 3 && a[0] == "demo") {
    rc = Demo(a[1], a[2]);
  } else if (a.size() >= 5 && a[0] == "font") {
    std::vector<uint32_t> cps;
    fontgen::AppendRange(0x20, 0x7E, &cps);
    // Text files start at the sixth word. With none given the font holds printable ASCII alone,
    // and an unreadable file adds no characters.
    for (size_t i = 5; i < a.size(); ++i) fontgen::AppendUtf8CodePoints(ReadAll(a[i]), &cps);
    rc = Generate(a[1], std::atoi(a[2].c_str()), cps, a[3], a[4]) ? 0 : 1;
  }
  // Comes after the work has returned, when its fontconfig patterns are already destroyed.
  fontgen::Shutdown();
  if (rc != 2) return rc;
  std::fprintf(stderr, "usage: fontgen demo DATA_ROOT SOURCE_DIR | fontgen font PATTERN SIZE OUT_FOLDER NAME [TEXT...]\n");
  return 2;
}
