// Effect files: parse, write, parse again; malformed files are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gl_device.h"
#include "platform/gl_effect.h"

namespace vrk {
namespace {

TEST(EffectSource, RoundTrip) {
  EffectSource s;
  // The last field is the number after a parameter's name. Zero must be written as no number at
  // all, since the parser refuses "param float4 v 0".
  s.params = {{"float4", "fBlurTexel", 0}, {"texture", "tex_Base", 0}, {"float4", "vPal", 16}};
  s.samplers = {{"tex_Base", kFilterPoint, kAddressClamp}};
  s.code = {{"common", "float half_(float x) { return x * 0.5; }\n"}, {"ps_a", "vec4 PixelMain() { return vec4(1.0); }\n"}};
  s.techniques = {{"TecA", {{"", "ps_a", {{27, 1}, {19, 5}}}, {"", "ps_a", {}}}}};
  std::string text = WriteEffectSource(s);
  EffectSource back;
  std::string error;
  ASSERT_TRUE(ParseEffectSource(text.data(), text.size(), &back, &error)) << error;
  EXPECT_TRUE(back == s);
  // Comparing the text as well catches a field that the writer emits but operator== passes over.
  EXPECT_EQ(WriteEffectSource(back), text);
}

TEST(EffectSource, CrLfLinesRead) {
  const char* text = "vrkfx 1\r\nparam float x\r\ncode ps\r\nvec4 PixelMain(){return vec4(x);}\r\nendcode\r\ntechnique T\r\npass ps=ps\r\n";
  EffectSource s;
  std::string error;
  ASSERT_TRUE(ParseEffectSource(text, std::strlen(text), &s, &error)) << error;
  ASSERT_EQ(s.techniques.size(), 1u);
  // The carriage return goes from lines inside a code block too, not only from directives.
  EXPECT_EQ(s.code[0].text, "vec4 PixelMain(){return vec4(x);}\n");
}

TEST(EffectSource, MalformedFilesRefused) {
  // Limits show by contrast with the round trip: state 27 is taken inside a pass but refused
  // before one, and a count of 99999999999 overflows 32 bits.
  const char* bad[] = {
      "",
      "vrkfx 2\n",
      "vrkfx 1\nparam float\n",
      "vrkfx 1\nparam matrix m\n",
      "vrkfx 1\nparam float4 v 0\n",
      "vrkfx 1\nparam float4 v 99999999999\n",
      "vrkfx 1\nparam float a\nparam float a\n",
      "vrkfx 1\ncode ps\nvec4 PixelMain(){return vec4(1);}\n",
      "vrkfx 1\npass ps=a\n",
      "vrkfx 1\ntechnique T\npass vs=a\n",
      "vrkfx 1\ntechnique T\nstate 27 1\n",
      "vrkfx 1\ntechnique T\npass ps=a\nstate 300 1\n",
      "vrkfx 1\ntechnique 9bad\n",
      "vrkfx 1\nbogus\n",
  };
  for (const char* t : bad) {
    EffectSource s;
    std::string error;
    EXPECT_FALSE(ParseEffectSource(t, std::strlen(t), &s, &error)) << t;
  }
}

TEST(PixelFormats, EncodeDecodeTable) {
  struct Case {
    uint32_t format, argb, back;
  };
  // back is what survives the format's bits. With four bits a channel 0xF0 keeps 0xF, which widens
  // to 0xFF; one alpha bit splits 0x7F from 0x80; formats without alpha decode as opaque, and
  // kFmtA8 loses its colour.
  const Case cases[] = {
      {kFmtA8R8G8B8, 0x80402010u, 0x80402010u}, {kFmtX8R8G8B8, 0x00402010u, 0xFF402010u},
      {kFmtR5G6B5, 0xFFFF00FFu, 0xFFFF00FFu},   {kFmtA1R5G5B5, 0x80FFFFFFu, 0xFFFFFFFFu},
      {kFmtA1R5G5B5, 0x7FFFFFFFu, 0x00FFFFFFu}, {kFmtX1R5G5B5, 0x00000000u, 0xFF000000u},
      {kFmtA4R4G4B4, 0xF0F0F0F0u, 0xFFFFFFFFu}, {kFmtA4R4G4B4, 0x00000000u, 0x00000000u},
      {kFmtA8, 0x7F123456u, 0x7F000000u},
  };
  for (const auto& c : cases) {
    // Four bytes fit the widest format here; narrower ones leave the rest zero.
    uint8_t buf[4] = {};
    EncodePixel(c.format, c.argb, buf);
    EXPECT_EQ(DecodePixel(c.format, buf), c.back) << c.format;
  }
}

}  // namespace
}  // namespace vrk
