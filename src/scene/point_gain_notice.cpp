/*
 * Turns a pending number of gained points into a one-line message and shows it in the shared
 * point-gain dialog. The texts around the number come from a CSV table and stay in module state
 * until freed; the number itself is reached through an installed accessor. Showing the dialog
 * consumes the number, and the update and draw wrappers must then run for it to open, take input
 * and close.
 */
#include "scene/point_gain_notice.h"

#include <cstdio>
#include <string>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "scene/glyph_text.h"
#include "scene/scene_dlg.h"

namespace scene {

using namespace core;

namespace {

constexpr int32_t kCompactLayout = 1;
constexpr int32_t kAnyOfFourPads = 0xF;
constexpr int32_t kPointGainPriority = 50;

bool g_loaded = false;
std::string g_prefix, g_suffix;
char g_message[256] = {};

// Used until an accessor is installed, and again when null is passed, so g_total can be called
// without a null check and then yields 0.
uint32_t* NoTotal() {
  static uint32_t total = 0;
  return &total;
}
PointGainTotalAccess g_total = NoTotal;

}  // namespace

void LoadIpPlusDialogTextFrom(const char* image, size_t size) {
  FreeIpPlusDialogText();
  CCsvTable table(image, static_cast<uint32_t>(size));
  const char* prefix = table.GetCell(0, 0);
  const char* suffix = table.GetCell(0, 1);
  g_prefix = prefix != nullptr ? prefix : "";
  g_suffix = suffix != nullptr ? suffix : "";
  g_loaded = true;
}

bool LoadIpPlusDialogText() {
  // Freed before the read, so a failed read leaves the built-in wording in use rather than older
  // texts.
  FreeIpPlusDialogText();
  std::string image;
  if (!ReadGameFileText("System/str_jp/IpPlusDialog.csv", &image)) return false;
  LoadIpPlusDialogTextFrom(image.data(), image.size());
  return true;
}

void FreeIpPlusDialogText() {
  g_loaded = false;
  g_prefix.clear();
  g_suffix.clear();
}

bool IsIpPlusDialogTextLoaded() { return g_loaded; }

void FormatPointGainMessage(uint32_t total, char out[256]) {
  char number[32];
  FormatNumberWithCommas(total, number);
  if (g_loaded) {
    std::snprintf(out, 256, "%s%s%s", g_prefix.c_str(), number, g_suffix.c_str());
  } else {
    std::snprintf(out, 256, "Gained %s.", number);
  }
}

void PointGain_SetTotalAccess(PointGainTotalAccess access) { g_total = access ? access : NoTotal; }

uint32_t PendingPointGainTotal() { return *g_total(); }

void ShowPointGainDialog() {
  uint32_t* total = g_total();
  FormatPointGainMessage(*total, g_message);
  *total = 0;
  OpenPointGainMessageDialog(g_message);
}

const char* GetPointGainMessage() { return g_message; }

void OpenPointGainMessageDialog(const char* message) {
  CSceneMessageDlg& d = GetPointGainDialog();
  d.Open(kDlgOk, kCompactLayout);
  d.AddMessageLine(message, 0);
  // Open clears pad_mask, so the pads are added after it; 0xF sets bits 0 to 3, one for each pad.
  d.pad_mask |= kAnyOfFourPads;
  d.input_mode = 0;
  d.alpha_mode = 1;
  d.BeginOpen();
}

int32_t UpdatePointGainDialog() { return GetPointGainDialog().Update(); }

int32_t DrawPointGainDialog() { return GetPointGainDialog().Draw(); }

bool IsPointGainDialogRunning() { return GetPointGainDialog().result == kDlgResultNone; }

void SetPointGainDialogPriority() { GetPointGainDialog().SetPriority(kPointGainPriority); }

}  // namespace scene
