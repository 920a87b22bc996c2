#include "talk/talk.h"

namespace talk {

void DeleteTalkResourceTable() {}

}  // namespace talk
