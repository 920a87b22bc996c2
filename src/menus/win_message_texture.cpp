/*
 * Draws a win message from a texture and lays picture strips over its lines. Setup makes the
 * surface and renders a record; Rerender renders another onto the same surface. While Layout runs,
 * a hook on the renderer turns line picture tags into entries of strips, which Draw later places
 * beside the lines shown. The strips' picture is loaded separately, and without it only the text
 * is drawn.
 */
#include "menus/win_message_texture.h"

#include <cstdlib>
#include <cstring>

#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"
#include "menus/win_message_file.h"
#include "talk/message_config.h"

namespace menus {

namespace {

constexpr const char* kLineCgTag = "@LINE_CG@";
constexpr int32_t kSurfaceW = 1280, kSurfaceH = 512;
constexpr int32_t kMainFontSlot = 0;

// The tag hook the renderer offers every tag to.
int32_t LineCgHook(void* user, gfx::CD3DXFontManageEx*, int32_t&, int32_t&, int32_t, int32_t, const char*& cursor) {
  // Zero with the cursor untouched leaves the tag to the renderer; one means it was taken and the
  // cursor stands behind it. The user pointer is the strips array that Layout registered.
  const char* after = ParseLineCgTag(cursor, static_cast<WinMesLineCgs*>(user));
  if (after == nullptr) return 0;
  cursor = after;
  return 1;
}

}  // namespace

// Reads up to ten numbers between angle brackets: the first picks the slot, the other nine fill
// its strip. "@LINE_CG@<2,0,10>" sets slot 2 from 0 and 10, with zeros for the rest. Null when the
// text does not start with the tag.
const char* ParseLineCgTag(const char* at, WinMesLineCgs* strips) {
  const size_t tag = std::strlen(kLineCgTag);
  if (at == nullptr || std::strncmp(at, kLineCgTag, tag) != 0) return nullptr;
  const char* p = at + tag;
  int32_t v[10] = {0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
  if (*p == '<') {
    ++p;
    for (int32_t i = 0; i < 10; ++i) {
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      // No number here ends the list, and the values not reached keep their defaults.
      if (end == p) break;
      v[i] = static_cast<int32_t>(n);
      p = end;
      while (*p == ' ') ++p;
      if (*p != ',') break;
      ++p;
    }
  }
  // A slot out of range stores nothing, but the tag is still consumed. When a slot is named twice,
  // the later tag wins.
  if (v[0] >= 0 && v[0] < kWinMesLineCgSlots) {
    WinMesLineCg& s = (*strips)[static_cast<size_t>(v[0])];
    s = WinMesLineCg{v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
  }
  // Also skips numbers beyond the tenth. Without a closing bracket the rest of the string is
  // consumed.
  const char* close = std::strchr(p, '>');
  return close != nullptr ? close + 1 : p + std::strlen(p);
}

WinMesLayout WinMesLayoutFromTalkConfig() {
  // The talk font values: second size, third size, emphasis offset, line
  // gap and y base, by their place in the talk font table.
  constexpr int32_t kSubHeight = 1, kEmphasisHeight = 2, kEmphasisAddY = 3, kLineGap = 8, kBaseY = 12;
  WinMesLayout l;
  l.font_height = talk::GetTalkConfigInt(talk::kCfgWinDemo, talk::kKeyWinDemoNormalFontH);
  l.sub_height = talk::TalkFontDrawInfo(kSubHeight);
  l.emphasis_height = talk::TalkFontDrawInfo(kEmphasisHeight);
  l.emphasis_y_offset = talk::TalkFontDrawInfo(kEmphasisAddY);
  l.line_gap = talk::TalkFontDrawInfo(kLineGap);
  l.x = talk::GetTalkConfigInt(talk::kCfgWinDemo, talk::kKeyWinDemoDrawX);
  // The talk font table's base and the win demo's own offset add up, while x comes from the win
  // demo alone.
  l.y = talk::TalkFontDrawInfo(kBaseY) + talk::GetTalkConfigInt(talk::kCfgWinDemo, talk::kKeyWinDemoDrawY);
  l.align_type = talk::GetTalkConfigInt(talk::kCfgWinDemo, talk::kKeyWinDemoAlignY);
  return l;
}

int32_t WinMesCgFontSize() { return talk::GetTalkConfigInt(talk::kCfgWinDemo, talk::kKeyWinDemoCgFontH); }

void CWinMessageTexture::Release() {
  gfx::CSimpleMessageTexture::Release();
  image_font.Release();
  // The picture belongs to this object; nulling the pointer keeps a second Release from deleting
  // it again.
  if (line_picture != nullptr) gfx::DeleteDxTexture(line_picture);
  line_picture = nullptr;
  for (WinMesLineCg& s : strips) s = WinMesLineCg{};
}

int32_t CWinMessageTexture::Draw(int32_t count) {
  const int32_t lines = gfx::CSimpleMessageTexture::Draw(count);
  if (lines <= 0 || line_picture == nullptr) return lines;
  for (const WinMesLineCg& s : strips) {
    if (s.line < 0 || s.line >= lines) continue;
    int32_t x = 0, y = 0;
    tex.GetLineScreenPos(s.line, &x, &y);
    gfx::DrawTexQuad(nullptr, line_picture, x + s.x, y + s.y, s.w, s.h, s.src_x, s.src_y, s.src_w, s.src_h,
                     0xFFFFFFFFu, 0, tex.Priority(), 0);
  }
  return lines;
}

void CWinMessageTexture::Layout(gfx::CD3DXFontManageEx* renderer, const std::vector<std::string>& lines) {
  // The renderer's own image font is put back afterwards, and the hook is removed so that the
  // renderer keeps no pointer into this object.
  gfx::CD3DXFontManageCgImageFontData* kept = renderer->GetCgImageFont();
  renderer->SetCgImageFont(&image_font);
  renderer->SetTagCallback(&strips, LineCgHook);
  gfx::CSimpleMessageTexture::Layout(renderer, lines);
  renderer->SetTagCallback(nullptr, nullptr);
  renderer->SetCgImageFont(kept);
}

bool CWinMessageTexture::LoadCgImageFont() {
  const int32_t size = WinMesCgFontSize();
  // One configured size serves as both width and height.
  return image_font.Load(size, size);
}

bool CWinMessageTexture::LoadLineCgTexture() {
  // The old picture goes first; if loading then fails, the pointer is null and Draw shows the text
  // alone.
  if (line_picture != nullptr) gfx::DeleteDxTexture(line_picture);
  line_picture = gfx::LoadTextureFromFile(kWinMesLineCgSheet);
  return line_picture != nullptr;
}

// Many neighbouring parameters share one type, so a swapped pair would still compile: sub_height
// comes before line_height here, and font_height only after the colours.
void CWinMessageTexture::RenderLines(const std::vector<std::string>& lines, const std::string& face, int32_t x,
                                     int32_t y, int32_t draw_x, int32_t sub_height, int32_t line_height,
                                     uint32_t colour0, uint32_t colour1, int32_t font_height, int32_t weight,
                                     int32_t emphasis_height, int32_t emphasis_y_offset) {
  if (tex.Texture() == nullptr) return;
  SetLayout(x, y, draw_x, sub_height, line_height, colour0, colour1);
  tex.EnsureLineSlots();
  gfx::MessageTextRecord record;
  gfx::SetMessageMainFont(&record, face.c_str(), kMainFontSlot, font_height, weight != 0);
  gfx::SetMessageRubyFont(&record, face.c_str(), sub_height);
  gfx::SetMessageEmphasisFont(&record, face.c_str(), emphasis_height, emphasis_y_offset);
  // Has to come before the text is rendered, or strips of the previous message would stay in slots
  // the new one does not name.
  for (WinMesLineCg& s : strips) s = WinMesLineCg{};
  RenderText(record, lines);
  SetDefaultPriority();
}

void CWinMessageTexture::Setup(const WinMessageRecord& r) {
  // The surface must exist first, because RenderLines returns at once without a texture.
  tex.Create(0, kSurfaceW, kSurfaceH);
  RenderLines(r.text_lines, r.face_name, r.x, r.y, r.draw_x, r.sub_height, r.line_height, r.colour0, r.colour1,
              r.font_height, r.weight, r.emphasis_height, r.emphasis_y_offset);
}

// Does nothing until Setup has made the surface, which is reused rather than created anew.
void CWinMessageTexture::Rerender(const WinMessageRecord& r) {
  if (tex.Texture() == nullptr) return;
  RenderLines(r.text_lines, r.face_name, r.x, r.y, r.draw_x, r.sub_height, r.line_height, r.colour0, r.colour1,
              r.font_height, r.weight, r.emphasis_height, r.emphasis_y_offset);
}

}  // namespace menus
