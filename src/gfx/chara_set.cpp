/*
 * Loads the parts a project names into a set, in the order data list, sheet, part pictures, and
 * frees them again. Only the first sheet file and the first part file are used, with paths
 * resolved against the project's own path.
 */
#include "gfx/chara_set.h"

#include "gfx/bmp_cut_sheet.h"
#include "gfx/pat_file.h"

namespace gfx {

using namespace chardata;

CBmpCutSheet* Mrv6Project_LoadBmpCutFile(const Mrv6Project* project) {
  if (project == nullptr || project->sheet_files.empty() || project->sheet_files[0].empty()) return nullptr;
  return LoadBmpCutSheet(Mrv6_ResolvePath(project->path, project->sheet_files[0]).c_str());
}

bool Mrv6Set_Load(Mrv6Set* set, const Mrv6Project* project) {
  if (set == nullptr || project == nullptr) return false;
  if (set->list == nullptr && !project->name.empty() && !project->data_files.empty()) {
    set->list = Mrv6_LoadDataFiles(project);
    if (set->list == nullptr) return false;
  }
  // A project that names no sheet is not a failure: the pointer stays null and loading goes on.
  if (set->sheet == nullptr && !project->sheet_files.empty() && !project->sheet_files[0].empty()) {
    set->sheet = Mrv6Project_LoadBmpCutFile(project);
    if (set->sheet == nullptr) return false;
  }
  if (set->parts == nullptr && !project->pat_files.empty() && !project->pat_files[0].empty()) {
    set->parts = LoadPatFile(Mrv6_ResolvePath(project->path, project->pat_files[0]).c_str());
    if (set->parts == nullptr) return false;
  }
  return true;
}

void Mrv6Set_Release(Mrv6Set* set) {
  if (set == nullptr) return;
  FreeMrv6Data(set->list);
  set->list = nullptr;
  if (set->sheet != nullptr) {
    CBmpCutSheet::Release(set->sheet);
    delete set->sheet;
    // Null pointers let the set be released twice or loaded again.
    set->sheet = nullptr;
  }
  FreePatData(set->parts);
  set->parts = nullptr;
}

}  // namespace gfx
