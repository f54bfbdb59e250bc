// A group's own picture (PNG or JPEG) made into the 8-bit bitmap one of the intro's picture slots needs:
// the slot's size, and the palette structure its effect reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/image/indexed_image.h"

namespace tools {

enum class ImageSlot { logo, banner, credits, blob };

// "logo", "banner", "credits" or "blob"; none for any other name.
std::optional<ImageSlot> image_slot_named(std::string_view name);

// The slot's file in the intro's folder: "logo.bmp", "zarn.bmp", "credits.bmp" or "blob.bmp".
const char* image_slot_file_name(ImageSlot slot);

// How a picture takes its slot: fitted whole, on black where it leaves room, or filling the slot, scaled
// to cover it with what lies beyond cropped.
enum class PictureScale { fit, fill };

// Which part of a picture that fills its slot is kept: 0 its left (top) edge, 1 its right (bottom) edge.
struct PictureAnchor {
  double x = 0.5;
  double y = 0.5;
};

// "centre", "top", "bottom", "left", "right", "top left", "top right", "bottom left", "bottom right";
// none for any other name.
std::optional<PictureAnchor> picture_anchor_named(std::string_view name);
inline constexpr const char* picture_anchor_names = "centre, top, bottom, left, right, top left, top right, "
                                                    "bottom left or bottom right";

// A fine grain on the logo's surface. The lit logo shows the light's brightness steps as rings wherever
// the relief is even; a grain of a few brightness levels breaks them up. Automatic gives it to a flat
// picture (half of it or more in even areas), as a picture on a plain background is.
enum class LogoTexture { automatic, on, off };

struct ImageOptions {
  PictureScale scale = PictureScale::fit;
  PictureAnchor anchor;
  LogoTexture texture = LogoTexture::automatic;
};

struct ImportedImage {
  IndexedImage picture{0, 0};
  std::string summary;  // one line: what was scaled, cropped, composited and quantised
};

// Makes the picture of `slot` from a PNG or JPEG file's bytes (`name` for messages), fitted into the
// slot and centred on black, or filling it as `options` say:
//  - logo (640x480): quantised to 256 colours ordered by brightness, so the lit logo reads the picture's
//    brightness as its relief, with a fine grain where `options` give it;
//  - banner (640x150): 256 colours, black at entry 0 around the picture;
//  - credits (400x40): the picture below the gold rule of row 0, whose brightest gold at pixel 257 is the
//    3D objects' colour; `gold` is that rule's ramp;
//  - blob (28x28): 255 colours; entry 0 is transparent where the picture is (mostly) transparent.
// Nothing when the bytes are not a PNG or JPEG that decodes: `failure` says why.
std::optional<ImportedImage> import_image(const std::vector<std::uint8_t>& file, const std::string& name,
                                          ImageSlot slot, const std::vector<Rgb888>& gold, std::string& failure,
                                          const ImageOptions& options = {});

}  // namespace tools
