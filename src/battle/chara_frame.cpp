/*
 * The refresh has an empty body, so calling it changes nothing.
 */
#include "battle/chara_frame.h"

void Btl_RefreshPlayerFrameData() {}
