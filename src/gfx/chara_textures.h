// Connects the character-data records to the texture layer: sheet pages,
// palette pictures and cell textures become managed textures, ".pat" pages
// are uploaded from their pictures, stage-model textures load by base name.
// Start-up installs these once the device exists (tests too).
#pragma once

void InstallCharaTextureSeams();
void RemoveCharaTextureSeams();
