#include "pat_builder.h"

#include <cstdio>
#include <utility>

namespace patbuild {

PatBuilder::PatBuilder() : data_(new gfx::CPatData()) {}

PatBuilder::~PatBuilder() {
  if (data_ != nullptr) gfx::FreePatData(data_);
}

int32_t PatBuilder::Part(const char* name, int32_t u, int32_t v, int32_t w, int32_t h) {
  auto* part = new gfx::PatPart();
  std::snprintf(part->name, sizeof part->name, "%s", name);
  part->u = u;
  part->v = v;
  part->w = part->draw_w = w;
  part->h = part->draw_h = h;
  part->centre_x = w / 2;
  part->centre_y = h / 2;
  const int32_t slot = PartCount();
  data_->parts.push_back(part);
  data_->part_slots[slot] = slot;
  return slot;
}

int32_t PatBuilder::PartCount() const { return static_cast<int32_t>(data_->parts.size()); }

void PatBuilder::Pattern(const std::string& name, const std::vector<Place>& places) {
  auto* pat = new gfx::PatPattern();
  std::snprintf(pat->name, sizeof pat->name, "%s", name.c_str());
  int32_t i = 0;
  for (const Place& p : places) {
    auto* pl = new gfx::PatPlacement();
    pl->part_slot = p.slot;
    pl->x = p.x;
    pl->y = p.y;
    pl->scale_x = p.sx;
    pl->scale_y = p.sy;
    pl->colour = p.colour;
    pl->blend = p.blend;
    pl->filter = p.filter;
    pat->placements[i++] = pl;
  }
  data_->patterns[next_pattern_++] = pat;
}

gfx::CPatData* PatBuilder::Take(const char* page_name, gfx::DecodedImage image, bool as_png) {
  auto* page = new gfx::PatPage();
  std::snprintf(page->name, sizeof page->name, "%s", page_name);
  page->width = image.width;
  page->height = image.height;
  if (as_png) {
    page->image_file = gfx::EncodePng(image.width, image.height, image.pixels.data());
  } else {
    page->pixels = std::move(image.pixels);
  }
  data_->pages.push_back(page);
  return std::exchange(data_, nullptr);
}

}  // namespace patbuild
