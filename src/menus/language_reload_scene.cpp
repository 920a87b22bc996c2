#include "menus/language_reload_scene.h"

#include <cstdio>
#include <utility>

#include "core/mode_words.h"
#include "core/settings.h"
#include "scene/scene_control.h"

namespace menus {

void CLanguageReloadScene::Enter() {
  language_ = core::GetSystemSettings().Language;
  state_ = 0;
  if (steps_.enter) steps_.enter(language_);
}

// The run happens here, at once: the dispatcher sees it ended on the next
// frame, joins, and calls Update with a run that read everything.
bool CLanguageReloadScene::Start() {
  state_ = 1;
  ++runs_;
  // A table the new language could not give keeps its old words (its
  // loader named the file); the others are new, so the reload finishes.
  if (steps_.run && !steps_.run(language_))
    std::fprintf(stderr, "language reload: some texts stay in the language before\n");
  return true;
}

int32_t CLanguageReloadScene::Update() {
  ++finishes_;
  if (steps_.finish) steps_.finish();
  return 1;
}

}  // namespace menus
