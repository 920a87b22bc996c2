// The demo data set's two fighters as the network menus find them:
// character 0 is demo_a, 1 demo_b, in that display order; no colour edit
// part lists, so custom colours draw in their base colour. And a resource
// host that hands them to the resource set and does nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netwidgets/net_chara_files.h"
#include "netwidgets/net_resources.h"

struct DemoCharaFiles final : netwidgets::NetCharaFiles {
  std::vector<int32_t> DisplayOrder() override { return {0, 1}; }
  std::string ShortName(int32_t chara) override { return chara == 0 ? "demo_a" : chara == 1 ? "demo_b" : ""; }
  const chardata::ColorEditPartLists* PartLists() override { return nullptr; }
};

struct DemoCharaHost final : netwidgets::NetMenuResourceHost {
  void LoadMenuMusic(uint8_t, int32_t) override {}
  std::vector<int32_t> DisplayOrderCharacters() override { return files.DisplayOrder(); }
  void RunScreenStep(int32_t, scene::CPaniData*) override {}
  void UnloadScreenSteps(uint32_t, bool, const std::vector<int32_t>&) override {}
  void ResetDisplayStates() override {}
  netwidgets::NetCharaFiles* CharaFiles() override { return &files; }
  DemoCharaFiles files;
};
