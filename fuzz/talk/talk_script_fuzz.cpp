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

// The script's reader asks what a talk with choices, calls and a text
// table answers; the pictures, sounds and stage take their commands and
// show nothing.
class FuzzHost : public TalkModeRecord,
                 public TalkFlowHost,
                 public TalkPictureHost,
                 public TalkSoundHost,
                 public TalkStageHost {
 public:
  TalkCommandHosts Hosts() { return TalkCommandHosts{*this, *this, *this, *this, *this}; }
  int32_t ChoiceResult() override { return 1; }
  bool PushCallFrame(const std::string&, const std::string& pattern) override {
    last_pattern = pattern;
    return true;
  }
  int32_t ModeCounter() const override { return 3; }
  bool FindTextPairById(int32_t id, std::string* first, std::string* second) override {
    if (id != 1) return false;
    *first = "demo_a";
    *second = std::string(1500, 'x');
    return true;
  }
  std::string NoticeText(int32_t index) override { return index == 0 ? "Got %d" : "%s%s"; }
  int32_t CharaPassed(const std::string& /*name*/) const override { return -1; }
  void SetChoiceTexts(std::vector<std::string> /*texts*/) override {}
  int32_t BranchOverride() override { return -1; }
  void SetBranchOverride(int32_t /*value*/) override {}
  int32_t ResolveModeSetting(int32_t choice) override { return choice; }
  void CallScript(int32_t /*n*/) override {}
  void WindowControl(int32_t /*code*/) override {}
  void SetDimScreen(int32_t /*on*/) override {}
  void SetAdvanceMode(int32_t /*on*/, int32_t /*speed*/, int32_t /*voiced*/, int32_t /*plain*/) override {}
  void ShowNotice(const std::string& /*text*/) override {}
  void SetMonoEffect(int32_t /*on*/) override {}
  void ClearOverlayColour() override {}
  void ShowBackground(const std::string& /*name*/, int32_t /*preset*/, int32_t /*condition*/) override {}
  void HideBackground(int32_t /*preset*/) override {}
  void ClearBackground() override {}
  void ShowEventCg(int32_t /*slot*/, const std::string& /*name*/, int32_t /*code*/) override {}
  void HideEventCg(int32_t /*slot*/, int32_t /*code*/) override {}
  void ClearEventCg(int32_t /*slot*/) override {}
  void CharaIn(int32_t /*slot*/, int32_t /*set*/, int32_t /*face*/, int32_t /*path*/, int32_t /*preset*/) override {}
  void CharaOut(int32_t /*slot*/, int32_t /*set*/, int32_t /*face*/, int32_t /*path*/, int32_t /*preset*/) override {}
  void SetCharaFace(int32_t /*slot*/, int32_t /*face*/, int32_t /*delayed*/, int32_t /*delay*/) override {}
  void ClearChara(int32_t /*slot*/) override {}
  void SetCharaMirror(int32_t /*slot*/, int32_t /*code*/) override {}
  void SetCharaFocusColor(int32_t /*slot*/, int32_t /*mode*/) override {}
  void CharaEmotion(int32_t /*slot*/, int32_t /*face*/, int32_t /*kind*/) override {}
  void ShowSpeakerCg(const int32_t* /*v12*/) override {}
  void HideSpeakerCg(const int32_t* /*v12*/) override {}
  void ClearSpeakerCg() override {}
  void ScreenFadeCommand(int32_t /*fade*/, int32_t /*mode*/, int32_t /*red*/, int32_t /*green*/, int32_t /*blue*/, int32_t /*speed*/) override {}
  void Quake(int32_t /*kind*/, const int32_t* /*values*/, int32_t /*count*/) override {}
  void SetStaffRollText(const std::string& /*name*/) override {}
  void SetupEasyMessage(int32_t /*normal*/, int32_t /*ruby*/, int32_t /*emphasis*/, int32_t /*offset*/, int32_t /*line*/, int32_t /*columns*/, int32_t /*lines*/) override {}
  void ShowEasyMessage(const std::string& /*text*/, int32_t /*x*/, int32_t /*y*/, int32_t /*style*/) override {}
  void PlayBgm(int32_t /*player*/, int32_t /*number*/, int32_t /*volume*/) override {}
  void StopBgm(int32_t /*player*/) override {}
  void FadeBgm(int32_t /*player*/, int32_t /*from*/, int32_t /*to*/, int32_t /*frames*/, int32_t /*stop*/) override {}
  void PlayVoice(int32_t /*player*/, const std::string& /*name*/, int32_t /*volume*/) override {}
  void StopVoice(int32_t /*player*/) override {}
  void PlayTalkSe(int32_t /*player*/, const std::string& /*name*/, int32_t /*loop*/, int32_t /*volume*/) override {}
  void StopTalkSe(int32_t /*player*/) override {}
  bool LoadNpcChara(int32_t /*slot*/, int32_t /*chara*/, int32_t /*x*/, int32_t /*y*/, int32_t /*facing*/, int32_t /*frames*/) override { return false; }
  bool RequestBattleBg(int32_t /*stage*/) override { return false; }
  void SetTalkColour(int32_t /*slot*/, int32_t /*colour*/) override {}
  void SetTalkCharasOnly(int32_t /*flag*/) override {}
  void WatchCharaPattern(int32_t /*slot*/, int32_t /*pattern*/) override {}
  void SetCharaMove(int32_t /*kind*/, int32_t /*slot*/, int32_t /*value*/, const std::string& /*name*/) override {}
  void SetNpcShadow(int32_t /*kind*/) override {}
  void SetNpcEffect(int32_t /*mode*/, int32_t /*stage*/) override {}
  std::string last_pattern;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  FuzzHost host;
  CD3DXTalkMessageDraw d(host.Hosts());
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
