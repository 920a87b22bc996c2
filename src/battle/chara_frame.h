// Frame entry, patterns and draw priority of battle objects.
//
// So far only the frame step's refresh, which does nothing until frame entry
// lands (no object plays character data frames before then).
#pragma once

// Refreshes every fighter's current frame record before the hit passes.
void Btl_RefreshPlayerFrameData();
