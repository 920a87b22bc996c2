// Public header of src/gfx (namespace gfx).
// Connects the character-data records to the texture layer: sheet pages,
// palette pictures and cell textures become managed textures, ".pat" pages
// are uploaded from their pictures, stage-model textures load by base name.
// Start-up installs these once the device exists (tests too).
#pragma once

namespace gfx {

void InstallCharaTextureSeams();
void RemoveCharaTextureSeams();

}  // namespace gfx
