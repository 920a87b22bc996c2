/*
 * Lists the shader techniques with their numbers and files, registers them, and queues the
 * full-screen blur and mask passes for character parts. Each pass has two halves, and the Draw
 * half must be called before its Begin half, because Draw stores the bucket, screen and work
 * targets that Begin reads. Target changes are queued as callbacks among the quads, so they take
 * effect at their place in the list. Blur and mask keep separate states but share the work targets
 * set by SetPartEffectWorkTargets.
 */
#include "gfx/chara_shaders.h"

#include <string>

#include "gfx/draw_list.h"
#include "gfx/prim_list.h"
#include "gfx/screen_compose.h"

namespace gfx {

namespace {

// The passes below find their technique by name, so a name changed here must also change there.
const CharaShaderEntry kTable[] = {
    {1, "TecCharaDrawEx", "Shader/sh_chara.txt"},
    {2, "TecCharaDraw_V", "Shader/sh_chara.txt"},
    {3, "TecCharaDraw_V_Grad", "Shader/sh_chara.txt"},
    {4, "TecCharaDraw_ShadowV", "Shader/sh_chara.txt"},
    {5, "TecCharaDraw_FillV", "Shader/sh_chara.txt"},
    {6, "TecCharaPtDraw_V", "Shader/sh_chara.txt"},
    {7, "TecCharaPtDraw_FillV", "Shader/sh_chara.txt"},
    {8, "TecCharaPtDraw_ShadowV", "Shader/sh_chara.txt"},
    {9, "TecCharaPtBlurDrawW", "Shader/sh_paniblur.txt"},
    {10, "TecCharaPtBlurDrawH", "Shader/sh_paniblur.txt"},
    {11, "TecCharaPtMaskCopy", "Shader/sh_panimask.txt"},
    {12, "TecCharaDraw_ShadowV_TEX", "Shader/sh_chara.txt"},
    {13, "TecCharaPtDraw_ShadowV_TEX", "Shader/sh_chara.txt"},
    {14, "CharaPointBlur_W", "Shader/sh_blur.txt"},
    {15, "CharaPointBlur_H", "Shader/sh_blur.txt"},
    {16, "CharaPointBlur_MagFilter", "Shader/sh_blur.txt"},
    {17, "Tec2Tone", "Shader/sh_mono.txt"},
    {18, "Tec2Tone_Alpha", "Shader/sh_mono.txt"},
    {19, "TecTexMask", "Shader/sh_mono.txt"},
    {20, "TecTalkMono", "Shader/sh_talkmono.txt"},
    {21, "TecBgObjectMono", "Shader/sh_bgobject.txt"},
    {22, "TecBgNoSpeculer", "Shader/sh_bgspeculer.txt"},
    {23, "TecBgSpeculer", "Shader/sh_bgspeculer.txt"},
    {24, "TecBgPaniSpecular", "Shader/sh_bgspeculer.txt"},
    {25, "bloom", "Shader/bg.txt"},
    {26, "TinyFXAA", "Shader/bg.txt"},
    {27, "TecCharaDrawBgColor_V", "Shader/sh_chara.txt"},
    {28, "TecCharaDrawBgColorFilter_V", "Shader/sh_chara.txt"},
    {29, "TecCharaDrawBgColorSpecular_V", "Shader/sh_chara.txt"},
    {30, "TecCharaDrawBgColorSpecularFilter_V", "Shader/sh_chara.txt"},
    {31, "TecCharaDrawBgColorBokashi_V", "Shader/sh_chara.txt"},
    {32, "TecCharaDrawBgColor_V_Grad", "Shader/sh_chara.txt"},
    {33, "TecCharaDrawBgColorFilter_V_Grad", "Shader/sh_chara.txt"},
    {34, "TecCharaDrawBgColorSpecular_V_Grad", "Shader/sh_chara.txt"},
    {35, "TecCharaDrawBgColorSpecularFilter_V_Grad", "Shader/sh_chara.txt"},
    {36, "TecCharaDrawBgColorBokashi_V_Grad", "Shader/sh_chara.txt"},
    {37, "bloom1_1", "Shader/bg1_1.txt"},
    {38, "bloom2_2", "Shader/bg2_2.txt"},
    {39, "bloom3_3", "Shader/bg3_3.txt"},
    {40, "bloom4_4", "Shader/bg4_4.txt"},
    {41, "bloom5_5", "Shader/bg5_5.txt"},
    {42, "bloom6_6", "Shader/bg6_6.txt"},
    {43, "bloom7_7", "Shader/bg7_7.txt"},
    {44, "bloom8_8", "Shader/bg8_8.txt"},
    {45, "bloom9_9", "Shader/bg9_9.txt"},
    {46, "bloom10_10", "Shader/bg10_10.txt"},
    {47, "bloom11_11", "Shader/bg11_11.txt"},
};

struct HookState {
  int32_t bucket = 0;
  DxTexHandle screen = nullptr;
  DxTexHandle work[4] = {};  // 1..3 used
  int32_t width = 1280, height = 720;
  float scale = 1.0f;
  CDxTargetArray saved;
};
// Queued callbacks hold the addresses of these states, so they must outlive the list; static
// storage ensures that.
HookState g_blur, g_mask;
DxTexHandle g_work[4] = {};

// Acts only when called with flag 1, like the other callbacks here. The saved targets are released
// once they are set again, so a capture serves one restore.
int32_t CbRestore(int32_t flag, void* user) {
  auto* s = static_cast<HookState*>(user);
  if (flag == 1) {
    SetRenderTargets(&s->saved, true);
    s->saved.ReleaseAll();
  }
  return 0;
}
int32_t CbCapture(int32_t flag, void* user) {
  auto* s = static_cast<HookState*>(user);
  if (flag == 1) {
    // Drops what an earlier capture still holds before the array is filled again.
    s->saved.ReleaseAll();
    GetRenderTargets(3, &s->saved, true);
  }
  return 0;
}
template <int K>
int32_t CbSetTarget(int32_t flag, void* user) {
  // The target is read from the state when the callback runs, not when it is queued, so another
  // Fill in between would redirect it.
  auto* s = static_cast<HookState*>(user);
  if (flag == 1) SetRenderTargetSurface(0, GetDxTexSurface(s->work[K]));
  return 0;
}

void Fill(HookState* s, int32_t bucket) {
  s->bucket = bucket;
  s->screen = GetCurrentScreenTexture();
  // A work target that was not set, or was set to null, falls back to the screen set's texture of
  // the same index. Index 0 is not used.
  for (int i = 1; i < 4; ++i) s->work[i] = g_work[i] ? g_work[i] : GetScreenTargetSet().textures[i];
  s->width = 1280;
  s->height = 720;
}

void FullScreenQuad(DxTexHandle t, int32_t bucket) {
  // The source rectangle is the whole texture, so a 640 x 360 target is stretched over 1280 x 720.
  // A reported size of 0 falls back to the screen size.
  DrawTexQuad(nullptr, t, 0, 0, 1280, 720, 0, 0, GetDxTexWidth(t) ? GetDxTexWidth(t) : 1280,
              GetDxTexHeight(t) ? GetDxTexHeight(t) : 720, 0xFFFFFFFFu, 0, bucket, 0);
}

}  // namespace

const CharaShaderEntry* GetCharaShaderTable(int32_t* count) {
  if (count) *count = static_cast<int32_t>(sizeof kTable / sizeof kTable[0]);
  return kTable;
}

void RegisterCharaShaders() {
  for (const auto& e : kTable) LoadDxEffectTechnique(e.file, e.number, e.technique);
}

void SetPartEffectWorkTargets(DxTexHandle t1, DxTexHandle t2, DxTexHandle t3) {
  g_work[1] = t1;
  g_work[2] = t2;
  g_work[3] = t3;
}

// Read backwards, from the last call of PartBlurBegin to the first one here, the queue tells the
// blur's story: save the targets, copy the screen into work 1, blacken work 3, run the H pass from
// work 1 into work 2, restore, then run the W pass from work 2. Work 3 is the mask in both passes.
int32_t PartBlurDraw(int32_t b) {
  Fill(&g_blur, b);
  g_blur.scale = 1.0f;
  PrimList_AddCallback(CbRestore, &g_blur, b);
  // One texel step in texture coordinates: at scale 1 this is 1/1280 = 0.00078125 across and
  // 1/720, about 0.00139, down.
  const float texel[2] = {g_blur.scale / 1280.0f, g_blur.scale / 720.0f};
  // Without the technique the quad is left out too, but the callbacks around it are still queued,
  // so the target changes stay paired.
  if (CDxEffTag* tag = CDxEffTag::CreateByName("TecCharaPtBlurDrawW")) {
    tag->SetTexture("tex_BlurBase", g_blur.work[2] ? *g_blur.work[2] : nullptr);
    tag->SetTexture("tex_Mask", g_blur.work[3] ? *g_blur.work[3] : nullptr);
    tag->SetFloatArray("fBlurTexel", texel, 2);
    FullScreenQuad(g_blur.work[2], b);
  }
  PushDxEffTag(nullptr);
  PrimList_AddCallback(CbRestore, &g_blur, b);
  if (CDxEffTag* tag = CDxEffTag::CreateByName("TecCharaPtBlurDrawH")) {
    tag->SetTexture("tex_BlurBase", g_blur.work[1] ? *g_blur.work[1] : nullptr);
    tag->SetTexture("tex_Mask", g_blur.work[3] ? *g_blur.work[3] : nullptr);
    tag->SetFloatArray("fBlurTexel", texel, 2);
    FullScreenQuad(g_blur.work[1], b);
  }
  PushDxEffTag(nullptr);
  PrimList_AddCallback(CbSetTarget<2>, &g_blur, b);
  return 1;
}

int32_t PartBlurBegin(int32_t) {
  // The argument is ignored; the bucket stored by PartBlurDraw keeps both halves in the same one.
  int32_t b = g_blur.bucket;
  DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, b, 0);
  PrimList_AddCallback(CbSetTarget<3>, &g_blur, b);
  FullScreenQuad(g_blur.screen, b);
  PrimList_AddCallback(CbSetTarget<1>, &g_blur, b);
  PrimList_AddCallback(CbCapture, &g_blur, b);
  return 1;
}

int32_t PartMaskDraw(int32_t b) {
  Fill(&g_mask, b);
  PrimList_AddCallback(CbRestore, &g_mask, b);
  if (CDxEffTag* tag = CDxEffTag::CreateByName("TecCharaPtMaskCopy")) {
    // Neither mask function fills work 1, so it must already hold the picture to be copied through
    // the mask in work 3.
    tag->SetTexture("tex_Base", g_mask.work[1] ? *g_mask.work[1] : nullptr);
    tag->SetTexture("tex_Mask", g_mask.work[3] ? *g_mask.work[3] : nullptr);
    FullScreenQuad(g_mask.work[1], b);
  }
  PushDxEffTag(nullptr);
  PrimList_AddCallback(CbRestore, &g_mask, b);
  return 1;
}

int32_t PartMaskBegin(int32_t) {
  // As with the blur, this comes from the Draw half; before any PartMaskDraw it would be bucket 0
  // with null work targets.
  int32_t b = g_mask.bucket;
  DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, b, 0);
  PrimList_AddCallback(CbSetTarget<3>, &g_mask, b);
  PrimList_AddCallback(CbCapture, &g_mask, b);
  return 1;
}

}  // namespace gfx
