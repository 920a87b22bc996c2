// Movies on a headless device: frames reach the textures and the screen.
#include <gtest/gtest.h>

#include <fstream>

#include "support/gfx_fixture.h"
#include "core/game_file.h"
#include "gfx/screen_compose.h"
#include "movie/movie_list.h"
#include "movie/movie_player.h"
#include "movie_fixture.h"

using namespace core;

namespace {

using movietest::g_now;
using movietest::Near;
using namespace movie;


// Sets up a headless device together with the manual clock, and a data root holding a movie list.
// It derives from the device fixture, so it repeats the clock and notification set-up that
// ClockedMovieTest does for other cases. The previous data root is kept and put back, because it
// is global and would otherwise leak into later cases.
class MovieOnScreen : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    g_now = 100.0;
    movietest::ResetPosted();
    SetMovieClock(movietest::ManualClock);
    SetAppBranchFlag(false);
    saved_root_ = GetDataRoot();
    // Called for its effect: it creates the Movie folder that the list is written into, and the
    // file its first entry plays.
    movietest::DemoMoviePath();
    // The second entry names a movie that is not created, which gives a selection that must fail.
    const moviegen::ListEntry entries[] = {{"Movie/demo", -1}, {"Movie/missing", 4000}};
    const std::string text = moviegen::MovieListText(entries, 2);
    std::ofstream out(movietest::TestDir() / "Movie" / "appmovie.txt", std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed here so that the whole list is on disk before a case loads it.
    out.close();
    SetDataRoot(movietest::TestDir().string());
  }
  void TearDown() override {
    // The manager goes before the device is torn down at the end of this function.
    CAppCliMovieManager::Delete();
    SetAppBranchFlag(false);
    SetMovieClock(nullptr);
    movietest::ResetPosted();
    SetDataRoot(saved_root_);
    gfx::GfxDeviceTest::TearDown();
  }
  std::string saved_root_;
};

TEST_F(MovieOnScreen, A24BitFrameIn32BitTextureGetsFullAlpha) {
  CreateMovie(nullptr);
  ASSERT_EQ(GetMovie()->LoadFile(movietest::DemoMoviePath().c_str()), kS_OK);
  vrk::GpuTexture* tex = gfx::CreateD3DTexture(160, 96, 0, kFormatArgb32, 2);
  ASSERT_NE(tex, nullptr);
  ASSERT_TRUE(RunMovie());
  SetMoviePlayingFlag(true);
  // 0.6 s is frame 18, and with 15 frames to a colour that falls in the second segment.
  g_now += 0.6;  // segment 1: green
  ASSERT_EQ(CopyMovieFrame(tex), kS_OK);
  EXPECT_EQ(CopyMovieFrame(tex), kE_FAIL);  // the same frame again
  vrk::LockedRect r{};
  ASSERT_EQ(tex->LockRect(&r), vrk::kGpuOk);
  const auto* bits = static_cast<const uint8_t*>(r.bits);
  for (int y = 0; y < 96; ++y) {
    // The source has three bytes a pixel and no alpha, so the copy has to fill in byte 3 itself.
    // Rows are stepped by the pitch, which may be wider than 160 * 4.
    for (int x = 0; x < 160; ++x) ASSERT_EQ(bits[y * r.pitch + x * 4 + 3], 255) << x << "," << y;
  }
  // Bottom-up rows: row 0 is the black bottom, the top rows are green.
  const uint8_t* bottom = bits + 0 * r.pitch + 80 * 4;
  // Stored row 90 is the sixth row from the top of the picture. Its bytes run blue, green, red, so
  // green is at index 1.
  const uint8_t* top = bits + 90 * r.pitch + 80 * 4;
  EXPECT_TRUE(Near(bottom[0], 0) && Near(bottom[1], 0) && Near(bottom[2], 0));
  EXPECT_TRUE(Near(top[0], 0) && Near(top[1], 255) && Near(top[2], 0)) << int(top[0]) << "," << int(top[1]) << "," << int(top[2]);
  tex->UnlockRect();
  tex->Release();
  // This movie was created without the manager, so the case destroys it itself.
  DestroyMovie();
}

TEST_F(MovieOnScreen, TheListPlaysOnScreenUntilItFinishes) {
  EXPECT_TRUE(CAppCliMovieManager::IsFinished());  // no manager yet
  CAppCliMovieManager::LoadList();
  CAppCliMovieManager* m = CAppCliMovieManager::Get();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->entries().size(), 2u);
  EXPECT_FALSE(m->Select(2));
  EXPECT_FALSE(m->Select(-1));
  EXPECT_FALSE(m->Select(1));  // its file is missing
  EXPECT_FALSE(m->loaded());
  EXPECT_EQ(GetMovie(), nullptr);
  // While this flag is set even the valid entry is refused.
  SetAppBranchFlag(true);
  EXPECT_FALSE(m->Select(0));
  SetAppBranchFlag(false);
  ASSERT_TRUE(m->Select(0));
  EXPECT_EQ(m->selected(), 0);
  EXPECT_TRUE(m->loaded());
  m->Start();
  EXPECT_TRUE(m->started());
  EXPECT_EQ(m->volume(), 10000);

  // Sample the screen centre a few times per colour segment.
  std::vector<uint32_t> colours;
  int frames = 0;
  // The limit of 400 frames, over six seconds, keeps a movie that never finishes from hanging the
  // case.
  while (!CAppCliMovieManager::IsFinished() && frames < 400) {
    g_now += 1.0 / 60.0;
    ++frames;
    m->UpdateFrame();
    if (movietest::Posted() > 0) Movie_PumpEvents();
    // Samples at screen frames 5, 15, 25 and so on, which stay clear of the colour changes at
    // every 30th frame.
    if (frames % 10 == 5 && !m->IsFinishedFlag()) {
      DrawMovieFrame();
      const std::vector<uint32_t> px = RenderScreen();
      colours.push_back(At(px, 640, 200));
      // The lower quarter of the picture is black on screen too.
      const uint32_t low = At(px, 640, 700);
      EXPECT_TRUE(Near((low >> 16) & 255, 0) && Near((low >> 8) & 255, 0) && Near(low & 255, 0)) << std::hex << low;
    }
  }
  EXPECT_TRUE(CAppCliMovieManager::IsFinished());
  // The movie lasts as long as its longer stream (the sound, a little).
  const double duration = 2.0;
  // Two seconds at 60 steps are 120, so 118 to 130 frames pass; the wider upper side leaves room
  // for the longer sound.
  EXPECT_GE(frames, duration * 60 - 2);
  EXPECT_LE(frames, duration * 60 + 10);
  EXPECT_EQ(movietest::Posted(), 1);
  // Frames 5 to 115 give twelve samples, and one may be lost at the end.
  ASSERT_GE(colours.size(), 11u);
  // 0.5 s per colour: samples at frame 5, 15, 25 are red; 35, 45, 55 green ...
  const uint32_t want[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t c = colours[i];
    // Two screen frames show one movie frame: sample 3 is taken at screen frame 35, movie frame
    // 17, and 17 / 15 picks the second colour. Past the last picture the index is held at 59.
    const size_t frame = std::min<size_t>((i * 10 + 5) / 2, 59);  // the last picture stays
    const uint32_t w = want[frame / 15 % 4];
    EXPECT_TRUE(Near((c >> 16) & 255, (w >> 16) & 255) && Near((c >> 8) & 255, (w >> 8) & 255) && Near(c & 255, w & 255))
        << "sample " << i << ": " << std::hex << c;
  }
  // Releasing the texture also has to unload the movie and clear the selection, as the checks
  // below require.
  ReleaseMovieTexture();
  EXPECT_FALSE(m->loaded());
  EXPECT_EQ(m->selected(), -1);
  EXPECT_EQ(GetMovie(), nullptr);
}

}  // namespace
