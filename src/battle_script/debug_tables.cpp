// Logging and on-screen debug text that scripts written during development
// call. Only `debugfont` shows anything; the rest are accepted and do nothing,
// so those scripts run unchanged.
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"

namespace battle_script {

namespace {

// Kept across battles until a script changes them.
uint32_t g_debug_color = 0xFFFFFFFFu;
int32_t g_debug_priority = 1256;
std::vector<DebugFontText> g_debug_texts;
// Until something draws and clears the list, a script drawing every frame
// must not grow it without end.
constexpr size_t kMaxDebugTexts = 256;

// An empty record: a log file that writes nowhere.
struct _LogsFile {
  void open(const char*) {}
  void opennew(const char*) {}
  void write(const char*) {}
  void write_r(const char*) {}
  void writeD(const char*) {}
  void writeD_r(const char*) {}
  void close() {}
};

void IgnoreText(const char*) {}
void IgnoreInt(int32_t) {}
void IgnoreDraw(int32_t, int32_t, const char*) {}

void SetPrio(int32_t priority) { g_debug_priority = priority; }
void SetColor(int32_t color) { g_debug_color = static_cast<uint32_t>(color); }
void Draw(int32_t x, int32_t y, const char* text) {
  if (g_debug_texts.size() >= kMaxDebugTexts) return;
  g_debug_texts.push_back(DebugFontText{x, y, text ? text : "", g_debug_color, g_debug_priority});
}

void BindLogsFile(Sqrat::Table& table) {
  Sqrat::Class<_LogsFile> cls(table.GetVM());
  cls.Func("open", &_LogsFile::open)
      .Func("opennew", &_LogsFile::opennew)
      .Func("write", &_LogsFile::write)
      .Func("write_r", &_LogsFile::write_r)
      .Func("writeD", &_LogsFile::writeD)
      .Func("writeD_r", &_LogsFile::writeD_r)
      .Func("close", &_LogsFile::close);
  table.Bind("_LogsFile", cls);
}

const ScriptFunction kLog[] = {
    Fn("write", &IgnoreText),
    Fn("write_r", &IgnoreText),
};
const ScriptFunction kFont[] = {
    Fn("setprio", &SetPrio),
    Fn("setcolor", &SetColor),
    Fn("draw", &Draw),
};
const ScriptFunction kFontL[] = {
    Fn("setprio", &IgnoreInt),
    Fn("setcolor", &IgnoreInt),
    Fn("draw", &IgnoreDraw),
    Fn("draw_message", &IgnoreText),
};

}  // namespace

extern const BindingFamily kDebugLogFamily{.table = "debuglog", .functions = kLog, .bind_classes = &BindLogsFile};
extern const BindingFamily kDebugFontFamily{.table = "debugfont", .functions = kFont};
extern const BindingFamily kDebugFontLFamily{.table = "debugfontL", .functions = kFontL};

std::vector<DebugFontText> TakeDebugFontTexts() {
  std::vector<DebugFontText> out;
  out.swap(g_debug_texts);
  return out;
}
uint32_t DebugFontColor() { return g_debug_color; }
int32_t DebugFontPriority() { return g_debug_priority; }

}  // namespace battle_script
