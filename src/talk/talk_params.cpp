/*
 * Turns small preset numbers, flags and script codes into records of single decimal digits, and
 * works out where a speaker's name plate stands. An entrance or exit preset goes through its text
 * table, is read as one number and is then taken apart by place. Input outside the known ranges
 * gives zeros rather than an error, so callers get a usable record either way. No state is kept
 * between calls; the plate position reads the talk configuration through its shorter form alone.
 */
#include "talk/talk_params.h"

#include <cstdlib>

#include "talk/message_config.h"

namespace talk {

namespace {

// The digit n places up of a preset's text read as a number.
int32_t Digit(int32_t value, int32_t place) {
  // Place 3 of 2101 divides three times to 2, and 2 % 10 gives 2. A place beyond the number's
  // length gives 0.
  for (int32_t i = 0; i < place; ++i) value /= 10;
  return value % 10;
}

// atoi reads decimal, so "01102" becomes 1102; the lost leading zero comes back as 0 when Digit
// asks for place 4.
int32_t PresetValue(const char* text) { return text != nullptr ? std::atoi(text) : 0; }

}  // namespace

TalkParamDigit TalkParamDigit::FromFlag(int32_t flag) {
  TalkParamDigit d;
  d.value = flag == 1 ? 4 : 0;
  return d;
}

TalkParamPair TalkParamPair::FromPreset(int32_t preset) {
  TalkParamPair p;
  if (preset >= 0 && preset <= 3) p.first = preset;
  return p;
}

TalkParamEventCode TalkParamEventCode::FromCode(int32_t code) {
  TalkParamEventCode e;
  // A negative code has no digits the operations know.
  if (code < 0) return e;
  const int32_t units = Digit(code, 0);
  const int32_t tens = Digit(code, 1);
  // Code 52 gives size 2 and frame 5; 152 gives the same, as higher digits are not looked at.
  e.sizeCode = units >= 1 && units <= 3 ? units : 0;
  e.frameDigit = tens >= 4 && tens <= 6 ? tens : 0;
  return e;
}

const char* TalkCharaInPresetText(int32_t preset) {
  switch (preset) {
    case 0: return "01101";
    case 1: return "02011";
    case 2: return "11111";
    case 10: return "02101";
    case 20: return "11100";
    case 100: return "01102";
    case 101: return "02012";
    case 110: return "02102";
    default: return "";
  }
}

const char* TalkCharaOutPresetText(int32_t preset) {
  switch (preset) {
    case 0: return "10000";
    case 1: return "00000";
    case 2: return "20000";
    default: return "";
  }
}

TalkParamCharaIn TalkParamCharaIn::FromPreset(int32_t side, int32_t preset) {
  TalkParamCharaIn r;
  r.side = side;
  const int32_t v = PresetValue(TalkCharaInPresetText(preset));
  r.units = Digit(v, 0);
  r.tens = Digit(v, 1);
  r.thousands = Digit(v, 3);
  r.tenThousands = Digit(v, 4);
  r.hundreds = Digit(v, 2);
  return r;
}

TalkParamCharaOut TalkParamCharaOut::FromPreset(int32_t side, int32_t preset) {
  TalkParamCharaOut r;
  r.side = side;
  const int32_t v = PresetValue(TalkCharaOutPresetText(preset));
  r.units = Digit(v, 0);
  r.tens = Digit(v, 1);
  r.hundreds = Digit(v, 2);
  r.thousands = Digit(v, 3);
  r.tenThousands = Digit(v, 4);
  return r;
}

TalkPoint TalkNamePlatePositionFor(int32_t side, int32_t kind, int32_t width, int32_t height, int32_t space_w,
                                   int32_t base_y) {
  TalkPoint p;
  if (kind == 0) return p;
  enum Edge { kLeft, kRight, kCentre };
  struct Anchor {
    int32_t x;
    Edge edge;
  };
  const Anchor anchors[3] = {{space_w, kLeft}, {1280 - space_w, kRight}, {640, kCentre}};
  int32_t entry = 0;
  if (kind == 1) {
    entry = side;
  } else if (kind == 2) {
    // The exclusive or swaps sides 0 and 1; another side stays outside that range and is caught
    // below.
    entry = side ^ 1;
  } else if (kind == 3) {
    entry = 2;
  }
  // A side outside 0 and 1 would pick the centre or past the table: such a
  // record is taken as side 0's.
  if (kind != 3 && (entry < 0 || entry > 1)) entry = 0;
  const Anchor& a = anchors[entry];
  // With spacing 100 and width 200, the right anchor gives 1180 - 200 = 980 and the centre 640 -
  // 100 = 540.
  p.x = a.edge == kLeft ? a.x : a.edge == kRight ? a.x - width : a.x - width / 2;
  p.y = base_y - height;
  return p;
}

TalkPoint TalkNamePlatePosition(const TalkParamPair& record, int32_t kind, int32_t width, int32_t height) {
  return TalkNamePlatePositionFor(record.first, kind, width, height, GetTalkConfigInt(kCfgName, kKeyNameSpaceW),
                                  GetTalkNamePlateBaseY());
}

}  // namespace talk
