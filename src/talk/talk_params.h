// src/talk (namespace talk): the picture parameter records.
//
// Many talk operations take their options as a short string of decimal
// digits (a preset looked up in a table, or a code from the script); the
// records below hold those digits split out, each already reduced modulo 10,
// in the order the operations read them. The name plate record also places
// the speaker's name plate. Pure values: any thread.
#pragma once

#include <cstdint>

namespace talk {

// The base every record carries: nothing but a virtual destructor, so the
// operations can hold any record by it.
class CTalkCGParseParamBase {
 public:
  virtual ~CTalkCGParseParamBase() = default;
};

// One value; a flag 0 gives 0, 1 gives 4, any other 0.
struct TalkParamDigit : CTalkCGParseParamBase {
  int32_t value = 0;
  static TalkParamDigit FromFlag(int32_t flag);
  void Set(int32_t v) { value = v; }
  int32_t Get() const { return value; }
  void Clear() { value = 0; }
};

// Two digits. A preset 0 to 3 gives units = the preset, tens 0; any other
// preset gives 0, 0. The name plate form holds side and style instead.
struct TalkParamPair : CTalkCGParseParamBase {
  int32_t first = 0;   // units digit, or the name plate's side
  int32_t second = 0;  // tens digit, or the name plate's style
  static TalkParamPair FromPreset(int32_t preset);
  // The name plate form of a speaker named by the script: side 0, style 1.
  static TalkParamPair NamePlate() {
    TalkParamPair p;
    p.second = 1;
    return p;
  }
};

// An event picture's code: the size code is the units digit when it is 1 to
// 3, the frame digit the tens digit when it is 4 to 6; both else 0.
struct TalkParamEventCode : CTalkCGParseParamBase {
  int32_t frameDigit = 0;
  int32_t reserved = 0;
  int32_t sizeCode = 0;
  static TalkParamEventCode FromCode(int32_t code);
};

// A character's entrance: the local player's side, then the preset's digits
// in the order units, tens, thousands, ten-thousands, hundreds.
struct TalkParamCharaIn : CTalkCGParseParamBase {
  int32_t side = 0;
  int32_t units = 0, tens = 0, thousands = 0, tenThousands = 0, hundreds = 0;
  static TalkParamCharaIn FromPreset(int32_t side, int32_t preset);
};

// A character's exit: side, then units, tens, hundreds, thousands,
// ten-thousands.
struct TalkParamCharaOut : CTalkCGParseParamBase {
  int32_t side = 0;
  int32_t units = 0, tens = 0, hundreds = 0, thousands = 0, tenThousands = 0;
  static TalkParamCharaOut FromPreset(int32_t side, int32_t preset);
};

// The digit string of an entrance or exit preset ("" for a preset not in
// the table, which reads as all digits 0).
const char* TalkCharaInPresetText(int32_t preset);
const char* TalkCharaOutPresetText(int32_t preset);

// Where a name plate of kind k goes for a record of side s, a first line w
// wide and a text h high: kind 0 at (0, 0); kind 1 at the side's anchor,
// kind 2 at the other side's, kind 3 centred, others at the left anchor.
// The anchors are the left edge at the configuration's name spacing L, the
// right edge at 1280 - L and the centre 640; y is the name base line less h.
struct TalkPoint {
  int32_t x = 0;
  int32_t y = 0;
};
TalkPoint TalkNamePlatePosition(const TalkParamPair& record, int32_t kind, int32_t width, int32_t height);
// The same with the configuration's values given.
TalkPoint TalkNamePlatePositionFor(int32_t side, int32_t kind, int32_t width, int32_t height, int32_t space_w,
                                   int32_t base_y);

}  // namespace talk
