// Talk scripts: any bytes are read as a script, page by page as a talk
// would (choices answered, calls made on the same text, text substitutions
// from a small table), without a crash, a read past the text or a hang; a
// message never holds more than its bound, however the script loops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "talk/message_draw.h"

using namespace talk;

namespace {

class FuzzHost : public TalkCommandHost {
 public:
  int32_t ChoiceResult() override { return 1; }
  bool PushCallFrame(const std::string&, const std::string& pattern) override {
    last_pattern = pattern;
    return true;
  }
  int32_t ModeCounter() override { return 3; }
  bool FindTextPairById(int32_t id, std::string* first, std::string* second) override {
    if (id != 1) return false;
    *first = "demo_a";
    *second = std::string(1500, 'x');
    return true;
  }
  std::string NoticeText(int32_t index) override { return index == 0 ? "Got %d" : "%s%s"; }
  std::string last_pattern;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  FuzzHost host;
  CD3DXTalkMessageDraw d;
  d.SetHost(&host);
  d.SetNameTable({{"demo_a", "Demo A"}, {"demo_b", "Demo B"}});
  d.SetText(script.data(), static_cast<uint32_t>(script.size()), 0);
  for (int page = 0; page < 64; ++page) {
    d.ReadOn();
    if (d.Position() > d.TextLength()) std::abort();
    // Line feeds aside, a message holds no more than its bound.
    const std::string text = d.PlainText();
    size_t glyph_bytes = 0;
    for (const char c : text) glyph_bytes += c != '\n' ? 1 : 0;
    if (glyph_bytes > kTalkMaxMessageBytes) std::abort();
    if (d.waitKind == kWaitEnd) break;
    if (d.waitKind == kWaitCall && !host.last_pattern.empty()) {
      // A call on the same text: from its pattern, as the controller does.
      const size_t at = script.find(host.last_pattern);
      const size_t start = at == std::string::npos ? script.size() : at + host.last_pattern.size();
      d.SetText(script.data() + start, static_cast<uint32_t>(script.size() - start), 0);
    }
    if (d.waitKind == kWaitKeyClear || d.waitKind == kWaitCall || d.waitKind == kWaitChoice) d.ClearMessage();
  }
  return 0;
}
