// Loading textures by base name and from memory.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "gfx/dx_texture.h"
#include "gfx/image_codec.h"
#include "support/gfx_fixture.h"

namespace gfx {
namespace {

// The case's own files, under a temporary data root the game-file layer
// reads them from.
std::unique_ptr<TempDataRoot>& Root() {
  static std::unique_ptr<TempDataRoot> root;
  return root;
}
void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) { Root()->Put(path, bytes); }

class TextureLoad : public GfxDeviceTest {
 protected:
  void SetUp() override {
    GfxDeviceTest::SetUp();
    Root() = std::make_unique<TempDataRoot>();
  }
  void TearDown() override {
    Root().reset();
    GfxDeviceTest::TearDown();
  }
};

TEST_F(TextureLoad, DdsIsPreferredOverPngOfTheSameBaseName) {
  std::vector<uint32_t> red(4, 0xFFFF0000u), blue(4, 0xFF0000FFu);
  PutFile("pic/a.png", EncodePng(2, 2, red.data()));
  PutFile("pic/a.dds", EncodeDds32(2, 2, blue.data()));
  DxTexHandle t = LoadTextureFromFile("pic/a");
  ASSERT_NE(t, nullptr);
  std::vector<uint32_t> px;
  ASSERT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(t), &px));
  EXPECT_EQ(px[0], 0xFF0000FFu);
  DeleteDxTexture(t);
  // A name that already carries its extension is looked up with a second one.
  EXPECT_EQ(LoadTextureFromFile("pic/a.png"), nullptr);
  EXPECT_EQ(LoadTextureFromFile("pic/missing"), nullptr);
}

TEST_F(TextureLoad, ImageSizeKeptAndTextureRoundedUpToPowersOfTwo) {
  std::vector<uint32_t> px(100 * 60, 0xFF808080u);
  std::vector<uint8_t> png = EncodePng(100, 60, px.data());
  DxTexHandle t = CreateTextureFromMemory(png.data(), png.size());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(GetDxTexWidth(t), 100);
  EXPECT_EQ(GetDxTexHeight(t), 60);
  EXPECT_EQ(GetDxTexRealWidth(t), 128);
  EXPECT_EQ(GetDxTexRealHeight(t), 64);
  EXPECT_FLOAT_EQ((*t)->inv_width, 1.0f / 128);
  EXPECT_FLOAT_EQ((*t)->inv_height, 1.0f / 64);
  DeleteDxTexture(t);
}

// A run that draws nothing reads a picture's size and never inflates it:
// its texture has the picture's size and no bytes. A drawn run's picture
// keeps only the device's copy once drawn and still reads back whole.
TEST_F(TextureLoad, APictureIsSizedWithoutItsPixelsWhereNothingDrawsAndHeldOnceWhereItIsDrawn) {
  std::vector<uint32_t> px(100 * 60, 0xFF808080u);
  px[0] = 0x00000000u;
  const std::vector<uint8_t> png = EncodePng(100, 60, px.data());
  vrk::SetDrawlessDevices(true);
  DxTexHandle sized = CreateTextureFromMemory(png.data(), png.size());
  vrk::SetDrawlessDevices(false);
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(GetDxTexWidth(sized), 100);
  EXPECT_EQ(GetDxTexHeight(sized), 60);
  EXPECT_EQ(GetDxTexRealWidth(sized), 128);
  EXPECT_EQ(GetDxTexTexture(sized)->CpuCopyBytes(), 0u) << "the picture was inflated";
  DeleteDxTexture(sized);
  // A picture whose header does not read is refused all the same.
  const uint8_t garbage[64] = {0x89, 'P', 'N', 'G'};
  vrk::SetDrawlessDevices(true);
  EXPECT_EQ(CreateTextureFromMemory(garbage, sizeof garbage), nullptr);
  vrk::SetDrawlessDevices(false);

  DxTexHandle drawn = CreateTextureFromMemory(png.data(), png.size());
  ASSERT_NE(drawn, nullptr);
  vrk::GpuTexture* texture = GetDxTexTexture(drawn);
  EXPECT_EQ(texture->CpuCopyBytes(), 128u * 64u * 4u);
  // One triangle drawn with it takes it to the device.
  vrk::Device* device = GetD3DDevice();
  device->SetTexture(0, texture);
  struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
  } v[3] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {4, 0, 0, 1, 0xFFFFFFFFu, 1, 0}, {0, 4, 0, 1, 0xFFFFFFFFu, 0, 1}};
  device->SetFvf(vrk::kFvfXyzRhw | vrk::kFvfDiffuse | vrk::kFvfTex1);
  ASSERT_EQ(device->DrawPrimitiveUp(vrk::kPrimTriangleList, 1, v, sizeof(Vertex)), vrk::kGpuOk);
  device->SetTexture(0, nullptr);
  EXPECT_EQ(texture->CpuCopyBytes(), 0u) << "a CPU copy beside the device's";
  std::vector<uint32_t> back;
  ASSERT_TRUE(device->ReadSurface(GetDxTexSurface(drawn), &back));
  EXPECT_EQ(back[0], 0x00000000u);
  EXPECT_EQ(back[1], 0xFF808080u);
  EXPECT_EQ(back[59 * 128 + 99], 0xFF808080u);
  DeleteDxTexture(drawn);
}

TEST_F(TextureLoad, BmpWithoutASizeTakesItFromItsHeader) {
  std::vector<uint32_t> px(9, 0xFF00FF00u);
  std::vector<uint8_t> bmp = EncodeBmp24(3, 3, px.data());
  DxTexHandle t = CreateTextureFromMemory(bmp.data(), 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(GetDxTexWidth(t), 3);
  DeleteDxTexture(t);
  const uint8_t not_bmp[4] = {1, 2, 3, 4};
  EXPECT_EQ(CreateTextureFromMemory(not_bmp, 0), nullptr);
  const uint8_t garbage[64] = {0x89, 'P', 'N', 'G'};
  EXPECT_EQ(CreateTextureFromMemory(garbage, sizeof garbage), nullptr);
}

TEST_F(TextureLoad, LockedPixelsReachTheScreen) {
  DxTexHandle t = CreateManagedTexture(2, 2, vrk::kFmtA4R4G4B4);
  auto* bits = static_cast<uint8_t*>(LockDxTex(t));
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(GetDxTexPitch(t), 4);
  for (int i = 0; i < 4; ++i) vrk::EncodePixel(vrk::kFmtA4R4G4B4, 0xFFFF00FFu, bits + i * 2);
  UnlockDxTex(t);
  DrawTexQuad(nullptr, t, 0, 0, 2, 2, 0, 0, 2, 2, 0xFFFFFFFFu, 0, 1, 0);
  EXPECT_EQ(At(RenderScreen(), 1, 1), 0xFFFF00FFu);
  DeleteDxTexture(t);
}

}  // namespace
}  // namespace gfx
