#include "options/option_page.h"

#include "scene/not_built.h"

namespace options {

namespace {

struct PageState {
  bool open = false;
  bool finished = false;
  int32_t page = 0;
};
PageState g_page;

}  // namespace

void COptionCS::Init(int32_t page, int32_t /*value*/) {
  g_page = PageState{true, false, page};
  scene::ReportNotBuiltOnce("The battle settings page");
}

void COptionCS::Update() {
  if (g_page.open) g_page.finished = true;
}

void COptionCS::ApplySettings() {}
void COptionCS::Draw() {}
bool COptionCS::IsFinished() { return g_page.finished; }
bool COptionCS::IsAccepted() { return g_page.finished; }
int32_t COptionCS::Page() { return g_page.page; }
void COptionCS::Release() { g_page = PageState{}; }

}  // namespace options
