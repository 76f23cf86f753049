/*
 * Takes a snapshot of a canvas and later compares another canvas with it. Keep and Holds split the
 * layers with the same helpers and in the same order, so like meets like.
 */
#include <functional>
#include <string_view>

#include "editor/canvas.h"
#include "editor/editor_state.h"

namespace glyphsmith {

namespace {

constexpr auto kHeadCodes = static_cast<std::size_t>(kCanvasCells);

// A shorter layer comes back whole; the view lasts only while the layer is unchanged.
std::string_view Head(const std::string& layer) {
  return std::string_view(layer).substr(0, kHeadCodes);
}

// Empty for a layer of 1920 codes or fewer, as every picture the program
// writes has.
std::size_t RestDigest(const std::string& layer) {
  if (layer.size() <= kHeadCodes) return 0;
  return std::hash<std::string_view>{}(std::string_view(layer).substr(kHeadCodes));
}

}  // namespace

void KeptPicture::Keep(const Canvas& canvas) {
  // Built aside and swapped in last, so a failed allocation leaves the earlier snapshot intact.
  std::array<Layer, 3> layers;
  const std::string* from[] = {&canvas.glyphs, &canvas.foreCodes, &canvas.backCodes};
  for (std::size_t l = 0; l < layers.size(); ++l) {
    layers[l].head = Head(*from[l]);
    layers[l].length = from[l]->size();
    layers[l].restDigest = RestDigest(*from[l]);
  }
  layers_.swap(layers);
  kept_ = true;
}

bool KeptPicture::Holds(const Canvas& canvas) const {
  if (!kept_) return false;
  const std::string* from[] = {&canvas.glyphs, &canvas.foreCodes, &canvas.backCodes};
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const Layer& layer = layers_[l];
    // Cheapest test first: the rest, 80 codes of a 2000-code layer, is hashed only when length and
    // head agree.
    if (from[l]->size() != layer.length || Head(*from[l]) != layer.head ||
        RestDigest(*from[l]) != layer.restDigest) {
      return false;
    }
  }
  return true;
}

}  // namespace glyphsmith
