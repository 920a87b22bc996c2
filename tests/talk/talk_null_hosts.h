// A talk reader's providers answering as a talk without a choice, a call
// stack, a companion script, a text table or a stage would: the tests'
// hosts override what their case watches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "talk/talk_hosts.h"

namespace talk_test {

class NullTalkHosts : public talk::TalkModeRecord,
                      public talk::TalkFlowHost,
                      public talk::TalkPictureHost,
                      public talk::TalkSoundHost,
                      public talk::TalkStageHost {
 public:
  virtual ~NullTalkHosts() = default;
  talk::TalkCommandHosts Hosts() { return talk::TalkCommandHosts{*this, *this, *this, *this, *this}; }

  int32_t CharaPassed(const std::string& /*name*/) const override { return -1; }
  int32_t ModeCounter() const override { return 0; }
  int32_t ChoiceResult() override { return -1; }
  bool PushCallFrame(const std::string& /*file*/, const std::string& /*pattern*/) override { return false; }
  void SetChoiceTexts(std::vector<std::string> /*texts*/) override {}
  int32_t BranchOverride() override { return -1; }
  void SetBranchOverride(int32_t /*value*/) override {}
  int32_t ResolveModeSetting(int32_t choice) override { return choice; }
  void CallScript(int32_t /*n*/) override {}
  void WindowControl(int32_t /*code*/) override {}
  void SetDimScreen(int32_t /*on*/) override {}
  void SetAdvanceMode(int32_t /*on*/, int32_t /*speed*/, int32_t /*voiced*/, int32_t /*plain*/) override {}
  bool FindTextPairById(int32_t /*id*/, std::string* /*first*/, std::string* /*second*/) override { return false; }
  std::string NoticeText(int32_t /*index*/) override { return std::string(); }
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
};

}  // namespace talk_test
