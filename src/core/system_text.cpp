/*
 * Holds one borrowed table for the whole process: the setter keeps its pointer and length, and the
 * getter checks each number against that length.
 */
#include "core/system_text.h"

namespace core {

namespace {

const char* const* g_system_texts = nullptr;
uint32_t g_system_text_count = 0;

}  // namespace

void SetSystemTextTable(const char* const* texts, uint32_t count) {
  g_system_texts = texts;
  g_system_text_count = texts ? count : 0;
}

const char* GetSystemText(uint32_t number) {
  if (!g_system_texts) return "";
  return number < g_system_text_count ? g_system_texts[number] : nullptr;
}

}  // namespace core
