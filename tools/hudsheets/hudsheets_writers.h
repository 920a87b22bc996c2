// Writers of the head-up display's pictures: the gauge sheets cut by the
// cockpit ("grpdat/Cockpit/gauge_00", "_02", "_03") and a portrait sheet per
// demo fighter ("grpdat/Cockpit/chara/gauge_chr%03d"), every piece where the
// cockpit's elements cut it.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/image_codec.h"

namespace gfx { struct CPatData; }

namespace hudsheets {

// Sheet 0, 2 or 3; an empty image for another number.
gfx::DecodedImage MakeGaugeSheet(int32_t sheet);
// A portrait sheet: the left- and right-facing portraits, both name strips
// and the small icon of the EXM gauge, in the fighter's colour.
gfx::DecodedImage MakePortraitSheet(const std::string& name, uint32_t colour);
// The score bonus rows' sheet "grpdat/System/sys_sprite00.png": the list's
// heading plate (128 x 40 at (0, 216)) and the cell its separator bar is
// stretched from (24 x 24 at (0, 120)).
gfx::DecodedImage MakeScoreBonusSheet();
// The cockpit's effect pictures ("grpdat/Cockpit/gauge_ef01.pat"): the
// win-mark, unleash and charge flashes and the training readouts'
// backgrounds, every cell the cockpit's animations name.
gfx::CPatData* MakeCockpitEffects();
// The GRV gauge's ("gauge_ef00.pat"): the cell flashes, the shatter, the
// judge's banners and the fervor marks.
gfx::CPatData* MakeGrvEffects();

}  // namespace hudsheets
