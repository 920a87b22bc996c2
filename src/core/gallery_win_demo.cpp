/*
 * Holds one shared request object, built on first use, and resets its flags.
 */
#include "core/gallery_win_demo.h"

namespace core {

GalleryWinDemoRequest& GalleryWinDemo() {
  static GalleryWinDemoRequest request;
  return request;
}

void GalleryWinDemo_Clear() {
  GalleryWinDemoRequest& r = GalleryWinDemo();
  r.play = 0;
  r.open = 0;
}

}  // namespace core
