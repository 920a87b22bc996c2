// menusheets_tool <data root>: writes the main menu's pictures below the
// data root: "grpdat/MainMenuCS/mainmenu_list00.png", "submenu_arrow.png",
// "mainmenu_bg00.pat" and the navigators "menucha/menucha_<name>.pat"; and
// the title's "grpdat/Title/title.pat" and "title_version.png"; the game
// clear's "grpdat/Continue/gameclear.pat"; the VS
// screen's "grpdat/VsScreen/vsscreen.pat"; the boot logos
// "grpdat/BootLogo/logo00.png" and "logo01.png"; the win messages' picture
// font and line strips "BattleRes/win_mes/cg/cg_image_font.png" and
// "message_line_cg.png"; the marks of the menu after a versus match,
// "grpdat/Winner/result_mes00.png", the side profiles' result panel
// "winner_side00.png", "winner_mark00.png", "winner_mark01.png" and
// "grpdat/sys_card/sys_player00.png"; the single-player menu's
// "grpdat/singleplay/single00.pat" and "single_list00.png"; the
// customisation scene's "grpdat/Customize/customize00.pat",
// "customize_navi00.png", "customize_list00.png" and "submenu_arrow.png",
// the backdrops "grpdat/MenuCommon/menu_bg00.pat" and "menu_bg01.pat", the
// character select's colour template "grpdat/CSel/csel_color_temp00.png",
// its screen "grpdat/CSel/csel00.pat", faces "chara/cs_chrNNN.pat" and
// "chara/cs__.pat" and icon list "CSelAnim.ini", the stage and music
// select's thumbnails "stage_thumb00.png", "stage_thumb01.png",
// "stage_thumb10.png", marks "stage_ignore00.png", "stage_ignore01.png" and
// panel "stage_select00.pat", and
// the card parts "grpdat/Customize/plate/{fr,pa,ch,ba}_NNNN.png"; the colour
// menus' "grpdat/Customize/customize_icon00.pat" and
// "color_thum/color_thum_base00.png", and the announcers' previews
// "grpdat/MainMenuCS/menucha/menucha_chrNNN.pat"; the arcade menu's
// "grpdat/acmenu/acmenu_option00.png", "acmenu_label00.png",
// "acmenu_chara00.png" and "acmenu_header00.png".
//
// menusheets_tool thumbs <data root> <character> <palette file>: the
// character's colour thumbnails "grpdat/Customize/color_thum/
// color_thum_chrNNN_SS.png" (sheets 0 to 2), drawn from its palette file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/image_codec.h"
#include "gfx/pat_file.h"
#include "acmenusheets.h"
#include "cselsheets.h"
#include "customsheets.h"
#include "menusheets.h"
#include "writers.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "menusheets_tool: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

bool WritePng(const std::filesystem::path& path, const gfx::DecodedImage& img) {
  return WriteFile(path, gfx::EncodePng(img.width, img.height, img.pixels.data()));
}

bool WritePat(const std::filesystem::path& path, gfx::CPatData* pat) {
  const bool ok = WriteFile(path, chardata::WritePatFile(*pat, true));
  gfx::FreePatData(pat);
  return ok;
}

// The thumbnail sheets of one fighter from its palette file (the new form:
// tag, halves flag, a reserved word and the count, then 1,024 bytes a
// colour).
int MakeThumbs(const std::filesystem::path& root, int32_t chara, const char* palette_path) {
  std::ifstream in(palette_path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 16) {
    std::fprintf(stderr, "menusheets_tool: cannot read the palette file %s\n", palette_path);
    return 1;
  }
  const uint32_t count = static_cast<uint32_t>(bytes[12]) | static_cast<uint32_t>(bytes[13]) << 8 |
                         static_cast<uint32_t>(bytes[14]) << 16 | static_cast<uint32_t>(bytes[15]) << 24;
  const int32_t colours = static_cast<int32_t>(std::min<size_t>(count, (bytes.size() - 16) / 1024));
  bool ok = true;
  for (int32_t sheet = 0; sheet < 3; ++sheet) {
    char name[64];
    std::snprintf(name, sizeof name, "color_thum_chr%03d_%02d.png", chara, sheet);
    ok = WritePng(root / "grpdat/Customize/color_thum" / name,
                  menusheets::MakeColourThumbs(bytes.data() + 16, colours, 15 * sheet)) && ok;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "thumbs") return MakeThumbs(argv[2], std::atoi(argv[3]), argv[4]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: menusheets_tool <data root>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "grpdat/MainMenuCS";
  // One strip row per menu table row (the table's third cell names it).
  const std::vector<menusheets::StripLabel> rows = {
      {"SINGLE PLAY"}, {"VERSUS"},     {"VS PLAYER", true}, {"VS CPU", true},
      {"CPU VS CPU", true}, {"REPLAY"}, {"NETWORK"},               {"PRACTICE"},
      {"TRAINING", true},   {"TUTORIAL", true}, {"LESSONS", true}, {"CUSTOMIZE"},
      {"GALLERY"},          {"OPTIONS"}, {"TITLE"},                {"TEST MENU"},
      {"RANKINGS"},    {"SYSTEM INFO"},
  };
  bool ok = WritePng(dir / "mainmenu_list00.png", menusheets::MakeEntryStrip(rows));
  ok = WritePng(dir / "submenu_arrow.png", menusheets::MakeSubMenuArrow()) && ok;
  // The options' list: one strip row per picture row its entries name.
  const std::vector<menusheets::StripLabel> option_rows = {
      {"SYSTEM"}, {"GAME"},     {"SOUND"},       {""},          {"CONTROLLER"}, {"REPLAY"},
      {"LICENCE"}, {"EXIT"},    {"KEYBOARD"},    {"MENU KEYS"}, {"DISPLAY"},
  };
  ok = WritePng(dir / "option_list00.png", menusheets::MakeEntryStrip(option_rows)) && ok;
  ok = WritePat(dir / "mainmenu_bg00.pat", menusheets::MakeBackgrounds()) && ok;
  // Every demo fighter can be the navigator; they share one figure.
  for (const char* name : {"demo_a", "demo_b"})
    ok = WritePat(dir / "menucha" / (std::string("menucha_") + name + ".pat"), menusheets::MakeNavigator()) && ok;
  const std::filesystem::path single = std::filesystem::path(argv[1]) / "grpdat/singleplay";
  ok = WritePat(single / "single00.pat", menusheets::MakeSingleMenu({"demo_a", "demo_b"})) && ok;
  ok = WritePng(single / "single_list00.png",
                menusheets::MakeSingleModeBands({"ARCADE", "SCORE ATTACK", "TIME ATTACK", "SURVIVAL", "LESSONS", "BACK"})) &&
       ok;
  ok = WritePng(std::filesystem::path(argv[1]) / "grpdat/CSel/csel_color_temp00.png", menusheets::MakeColorTemplate()) && ok;
  const std::filesystem::path csel = std::filesystem::path(argv[1]) / "grpdat/CSel";
  const std::vector<menusheets::CSelIcon> icons = menusheets::DemoCSelIcons();
  ok = WritePat(csel / "csel00.pat", menusheets::MakeCSelScreen(icons)) && ok;
  for (const menusheets::CSelIcon& icon : icons) {
    if (icon.number == 99) continue;
    char name[32];
    std::snprintf(name, sizeof name, "cs_chr%03d.pat", icon.number);
    ok = WritePat(csel / "chara" / name, menusheets::MakeCSelFace(icon)) && ok;
  }
  ok = WritePat(csel / "chara" / "cs__.pat", menusheets::MakeCSelRandomFace()) && ok;
  ok = WritePng(csel / "stage_thumb00.png", menusheets::MakeStageThumbSheet(0, {"DEMO FLOOR"})) && ok;
  ok = WritePng(csel / "stage_thumb01.png", menusheets::MakeStageThumbSheet(1, {})) && ok;
  ok = WritePng(csel / "stage_thumb10.png", menusheets::MakeStageRandomThumb()) && ok;
  ok = WritePng(csel / "stage_ignore00.png", menusheets::MakeStageIgnoreMark(64)) && ok;
  ok = WritePng(csel / "stage_ignore01.png", menusheets::MakeStageIgnoreMark(32)) && ok;
  ok = WritePat(csel / "stage_select00.pat", menusheets::MakeStageSelectPanel()) && ok;
  const std::string anim = menusheets::MakeCSelAnimIni(icons);
  ok = WriteFile(csel / "CSelAnim.ini", std::vector<uint8_t>(anim.begin(), anim.end())) && ok;
  const std::filesystem::path title = std::filesystem::path(argv[1]) / "grpdat/Title";
  ok = WritePat(title / "title.pat", menusheets::MakeTitle()) && ok;
  ok = WritePng(title / "title_version.png", menusheets::MakeVersionSheet()) && ok;
  ok = WritePat(std::filesystem::path(argv[1]) / "grpdat/Continue/gameclear.pat", menusheets::MakeGameClear()) && ok;
  const std::filesystem::path vs = std::filesystem::path(argv[1]) / "grpdat/VsScreen";
  ok = WritePat(vs / "vsscreen.pat", menusheets::MakeVsScreen({"demo_a", "demo_b"})) && ok;
  const std::filesystem::path boot = std::filesystem::path(argv[1]) / "grpdat/BootLogo";
  ok = WritePng(boot / "logo00.png", menusheets::MakeBootLogo(0)) && ok;
  ok = WritePng(boot / "logo01.png", menusheets::MakeBootLogo(1)) && ok;
  const std::filesystem::path win_mes = std::filesystem::path(argv[1]) / "BattleRes/win_mes/cg";
  ok = WritePng(win_mes / "cg_image_font.png", menusheets::MakeWinMesPictureFont()) && ok;
  ok = WritePng(win_mes / "message_line_cg.png", menusheets::MakeWinMesLineStrips()) && ok;
  const std::filesystem::path winner = std::filesystem::path(argv[1]) / "grpdat/Winner";
  ok = WritePng(winner / "result_mes00.png", menusheets::MakeResultMarks()) && ok;
  ok = WritePng(winner / "winner_side00.png", menusheets::MakeWinnerPanel()) && ok;
  ok = WritePng(winner / "winner_mark00.png", menusheets::MakeSideMark(0)) && ok;
  ok = WritePng(winner / "winner_mark01.png", menusheets::MakeSideMark(1)) && ok;
  ok = WritePng(std::filesystem::path(argv[1]) / "grpdat/sys_card/sys_player00.png", menusheets::MakePlayerStrip()) &&
       ok;
  const std::filesystem::path custom = std::filesystem::path(argv[1]) / "grpdat/Customize";
  ok = WritePat(custom / "customize00.pat", menusheets::MakeCustomizeScreen()) && ok;
  ok = WritePng(custom / "customize_navi00.png", menusheets::MakeCustomizeNavi()) && ok;
  // The top menu's labels: its four categories, then its sub-entries by
  // their running number.
  ok = WritePng(custom / "customize_list00.png",
                menusheets::MakeCustomizeList({"PLAYER CARD", "COLOURS", "MENU CHARACTER", "BACK", "CARD PLATE",
                                               "CARD INFORMATION", "DEFAULT COLOURS", "CUSTOM COLOURS"})) &&
       ok;
  ok = WritePng(custom / "submenu_arrow.png", menusheets::MakeSubMenuArrow()) && ok;
  ok = WritePat(custom / "customize_icon00.pat", menusheets::MakeCustomizeIcons({"demo_a", "demo_b", "system"})) && ok;
  ok = WritePng(custom / "color_thum" / "color_thum_base00.png", menusheets::MakeColourThumbBase()) && ok;
  // The announcers' previews by the character numbers the announcer list
  // names.
  ok = WritePat(dir / "menucha" / "menucha_chr000.pat", menusheets::MakeAnnouncerPreview("DEMO A", 0xFFC83C28u)) && ok;
  ok = WritePat(dir / "menucha" / "menucha_chr001.pat", menusheets::MakeAnnouncerPreview("DEMO B", 0xFF325AC8u)) && ok;
  ok = WritePat(dir / "menucha" / "menucha_chr050.pat", menusheets::MakeAnnouncerPreview("SYSTEM", 0xFF808890u)) && ok;
  // The arcade menu: its rows with the pickers' parts, the help strips
  // (one per row, then the two route pickers' and the opponent picker's),
  // the portraits by character number and the title band.
  const std::filesystem::path acmenu = std::filesystem::path(argv[1]) / "grpdat/acmenu";
  ok = WritePng(acmenu / "acmenu_option00.png",
                menusheets::MakeArcadeMenuOptions({"ARCADE", "SCORE ATTACK ROUTE", "TIME ATTACK ROUTE", "TIMED TRAINING"})) &&
       ok;
  ok = WritePng(acmenu / "acmenu_label00.png",
                menusheets::MakeArcadeMenuLabels({"FIGHT THE ROUTE FROM ITS FIRST STAGE", "PICK THE STAGE TO START FROM",
                                                  "PICK THE STAGE TO START FROM", "TRAIN AGAINST THE CLOCK",
                                                  "SCORE ATTACK: PICK THE FIRST STAGE", "TIME ATTACK: PICK THE FIRST STAGE",
                                                  "PICK THE OPPONENT"})) &&
       ok;
  ok = WritePng(acmenu / "acmenu_chara00.png", menusheets::MakeArcadeMenuPortraits({"DEMO A", "DEMO B"})) && ok;
  ok = WritePng(acmenu / "acmenu_header00.png", menusheets::MakeArcadeMenuHeader()) && ok;
  const std::filesystem::path common = std::filesystem::path(argv[1]) / "grpdat/MenuCommon";
  for (int32_t n = 0; n < 2; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "menu_bg%02d.pat", n);
    ok = WritePat(common / name, menusheets::MakeMenuCommonBackdrop(n)) && ok;
  }
  // Parts 0 to 2 of each kind, as the demo item tables list them.
  static const char* const kPartPrefix[4] = {"fr", "pa", "ch", "ba"};
  for (int32_t kind = 0; kind < 4; ++kind)
    for (int32_t id = 0; id < 3; ++id) {
      char name[32];
      std::snprintf(name, sizeof name, "%s_%04d.png", kPartPrefix[kind], id);
      ok = WritePng(custom / "plate" / name, menusheets::MakeCardPart(kind, id)) && ok;
    }
  return ok ? 0 : 1;
}
