// zarn-tool import: OBJ models made into checked object files, and PNG and JPEG pictures made into the
// bitmaps of the picture slots with the palette structure their effects read.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/object_loader.h"
#include "tools/assets/pictures.h"
#include "tools/image/image_import.h"
#include "tools/kit/imported_file.h"
#include "tools/object/object_import.h"
#include "tools/object/object_report.h"

namespace {

// A unit cube's corners and its six sides as quads wound counter-clockwise seen from outside, the way
// modellers write OBJ files: normals out of the object, the opposite of what the intro draws.
const std::string cube_corners =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";
// Each side lists its corners counter-clockwise as seen from outside the cube.
const std::string outward_sides = "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
const std::string inward_sides = "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";
// Sides two and four are wound inward and the other four outward, so the importer must turn the
// sides one by one.
const std::string mixed_sides = "f 1 4 3 2\nf 5 8 7 6\nf 1 2 6 5\nf 2 6 7 3\nf 3 4 8 7\nf 4 1 5 8\n";

TEST(ImportObject, TriangulatesCentresScalesAndTurnsFacesInward) {
  struct Case {
    const char* what;
    std::string obj;
  };
  // The last case repeats vertex 1's position as vertex 9 and uses it with a texture coordinate.
  // The count of 8 below requires the import to merge it with vertex 1.
  const Case cases[] = {
      {"quads turned outwards", cube_corners + outward_sides},
      {"quads already inward", cube_corners + inward_sides},
      {"quads turned either way", cube_corners + mixed_sides},
      {"corners repeated per face, with texture coordinates",
       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\nv 0 0 0\nvt 0 0\n" +
           std::string("f 9/1 4/1 3/1 2/1\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> report;
    const auto text = tools::import_object(c.obj, "cube.obj", report);
    ASSERT_TRUE(text) << c.what << ": " << (report.empty() ? "" : report.back());
    auto object = std::make_unique<engine3d::Object3D>();
    ASSERT_TRUE(engine3d::parse_object(*text, *object).loaded()) << c.what;
    EXPECT_EQ(object->vertex_count(), 8) << c.what;
    // Six quads split into two triangles each.
    EXPECT_EQ(object->face_count(), 12) << c.what;
    const tools::ObjectReport checked = tools::inspect_object(*object);
    EXPECT_TRUE(checked.ships()) << c.what;
    // A low x that mirrors high x means the cube was centred on the x axis.
    EXPECT_NEAR(checked.low.x + checked.high.x, 0, 1e-3) << c.what;
    // The unit cube's diagonal, √3 ≈ 1.732, must have been scaled to imported_object_diagonal.
    EXPECT_NEAR(std::hypot(checked.high.x - checked.low.x, checked.high.y - checked.low.y,
                           checked.high.z - checked.low.z),
                tools::imported_object_diagonal, 0.01)
        << c.what;
  }
}

TEST(ImportObject, RefusesWhatTheIntroWouldDrawWrong) {
  struct Case {
    const char* what;
    std::string obj;
    const char* said;
  };
  const Case cases[] = {
      {"vertex that does not exist", cube_corners + "f 1 2 99\n", "vertex 99"},
      {"no faces", cube_corners, "no faces"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> report;
    EXPECT_FALSE(tools::import_object(c.obj, "model.obj", report)) << c.what;
    std::string said;
    for (const std::string& line : report) said += line + "\n";
    EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ":\n" << said;
  }
}

std::string said_of(const std::vector<std::string>& report) {
  std::string said;
  for (const std::string& line : report) said += line + "\n";
  return said;
}

// A mesh the intro draws with a hole, or with three faces at an edge, comes in with a warning that says
// where in the OBJ; a simple hole can be closed.
TEST(ImportObject, TakesAnOpenOrBranchingMeshWithAWarningThatSaysWhere) {
  const std::string open_box = cube_corners + "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\n";
  struct Case {
    const char* what;
    std::string obj;
    bool close_holes;
    std::vector<const char*> said;
    bool closed;  // one closed surface, turned inward: the strict check passes
  };
  const Case cases[] = {
      {"a box without its last side", open_box, false,
       {"model.obj: warning: the mesh is open: 4 edges belong to one face only",
        "model.obj: hole of 4 edges around vertices ", "(faces on lines 9, 10, 11, 13)"},
       false},
      {"the same box with its hole closed", open_box, true,
       {"model.obj: 1 hole closed with 2 triangles", "closed, checked: ok"}, true},
      {"a triangle on one of the box's edges", cube_corners + outward_sides + "f 1 2 7\n", false,
       {"model.obj: warning: the mesh is not a single surface: 2 edges belong to three faces or more",
        "model.obj: edge between vertices 1 and 2 belongs to 3 faces (on lines 9, 11, 15)",
        "model.obj: warning: the mesh is open: 1 edge belongs to one face only",
        "model.obj: open edge between vertices 1 and 7 (face on line 15)"},
       false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> report;
    const auto text = tools::import_object(c.obj, "model.obj", report, {c.close_holes});
    ASSERT_TRUE(text) << c.what << ":\n" << said_of(report);
    for (const char* part : c.said) EXPECT_NE(said_of(report).find(part), std::string::npos) << c.what << ": " << part << "\n" << said_of(report);
    auto object = std::make_unique<engine3d::Object3D>();
    ASSERT_TRUE(engine3d::parse_object(*text, *object).loaded()) << c.what;
    const tools::ObjectReport checked = tools::inspect_object(*object);
    // Every case draws right, but only a closed surface passes the strict check.
    EXPECT_TRUE(checked.draws_right()) << c.what;
    EXPECT_EQ(checked.ships(), c.closed) << c.what;
  }
}

// The output callback stb_image_write expects: it appends each chunk of the encoded file to the
// vector passed as context.
void append_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// A w x h picture, four bytes a pixel: a red disc, opaque, on a transparent ground.
std::vector<std::uint8_t> disc_rgba(int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The +0.5 measures from pixel centres. Pixels farther than 0.4 of the smaller side from the
      // centre stay transparent black.
      if (std::hypot(x - w / 2.0 + 0.5, y - h / 2.0 + 0.5) > std::min(w, h) * 0.4) continue;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      // Green steps with y, so the disc is not one flat colour.
      p[0] = 220, p[1] = 40 + static_cast<std::uint8_t>(y % 64), p[2] = 30, p[3] = 255;
    }
  }
  return rgba;
}

std::vector<std::uint8_t> png_of(int w, int h, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> file;
  stbi_write_png_to_func(append_bytes, &file, w, h, 4, rgba.data(), w * 4);
  return file;
}

std::vector<std::uint8_t> jpeg_of(int w, int h, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> rgb;
  // JPEG has no alpha, so the alpha byte is dropped and the transparent ground becomes black. 90
  // is the encoder's quality setting.
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  std::vector<std::uint8_t> file;
  stbi_write_jpg_to_func(append_bytes, &file, w, h, 3, rgb.data(), 90);
  return file;
}

// Sums the three channels, from 0 for black to 765 for white.
int brightness(tools::Rgb888 c) { return c.r + c.g + c.b; }

TEST(ImportImage, FitsEachSlotWithThePaletteItsEffectReads) {
  const tools::Rgb888 gold_top{235, 160, 60};
  // A three-colour ramp of dark, middle and top gold. The credits' colour entry is checked against
  // its top.
  const std::vector<tools::Rgb888> gold = {{40, 24, 6}, {150, 90, 20}, gold_top};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    tools::ImageSlot slot;
    int width, height;
  };
  const Case cases[] = {
      {"PNG with alpha as the logo", png_of(300, 120, disc_rgba(300, 120)), tools::ImageSlot::logo, 640, 480},
      {"PNG with alpha as the blob", png_of(64, 64, disc_rgba(64, 64)), tools::ImageSlot::blob, 28, 28},
      {"JPEG as the banner", jpeg_of(800, 200, disc_rgba(800, 200)), tools::ImageSlot::banner, 640, 150},
      {"tiny PNG as the credits strip", png_of(1, 1, {9, 200, 9, 255}), tools::ImageSlot::credits, 400, 40},
  };
  for (const Case& c : cases) {
    std::string failure;
    const auto imported = tools::import_image(c.file, "in", c.slot, gold, failure);
    ASSERT_TRUE(imported) << c.what << ": " << failure;
    const auto& picture = imported->picture;
    EXPECT_EQ(picture.width, c.width) << c.what;
    EXPECT_EQ(picture.height, c.height) << c.what;
    EXPECT_FALSE(imported->summary.empty());
    EXPECT_EQ(imported->summary.find('\n'), std::string::npos) << c.what;
    if (c.slot == tools::ImageSlot::logo) {
      // The logo palette must rise in brightness from index 0 to 255.
      for (int i = 1; i < 256; ++i) {
        EXPECT_GE(brightness(picture.palette[i]), brightness(picture.palette[i - 1])) << "logo palette entry " << i;
      }
      // The disc's centre, at (320, 240), must be brighter than the ground near the corner.
      EXPECT_GT(brightness(picture.palette[picture.at(320, 240)]), brightness(picture.palette[picture.at(2, 2)]));
    }
    if (c.slot == tools::ImageSlot::blob) {
      EXPECT_EQ(picture.at(0, 0), 0);  // the transparent ground stays transparent
      EXPECT_NE(picture.at(14, 14), 0);
    }
    if (c.slot == tools::ImageSlot::credits) {
      // The credits slot reserves one pixel and one palette index, and that index holds a colour
      // as bright as the gold ramp's top.
      EXPECT_EQ(picture.pixels[tools::assets::credits_object_pixel], tools::assets::credits_object_colour_index);
      EXPECT_EQ(brightness(picture.palette[tools::assets::credits_object_colour_index]), brightness(gold_top));
      EXPECT_NE(picture.at(200, 20), 0);  // the tiny picture, scaled up under the rule
    }
  }
}

// What `import image` writes is the file the slot stands for in the intro's folder, under that name.
TEST(ImportImage, MakesTheFileTheIntroOpensForTheSlot) {
  struct Case {
    tools::ImageSlot slot;
    const char* name;
    int width, height;
  };
  const Case cases[] = {
      {tools::ImageSlot::logo, "logo.bmp", 640, 480},
      {tools::ImageSlot::banner, "zarn.bmp", 640, 150},
      {tools::ImageSlot::credits, "credits.bmp", 400, 40},
      {tools::ImageSlot::blob, "blob.bmp", 28, 28},
  };
  for (const Case& c : cases) {
    std::string failure;
    const auto imported = tools::import_picture_file(png_of(8, 8, disc_rgba(8, 8)), "in.png", c.slot,
                                                     tools::assets::CreditsDesign{}.gold, failure);
    ASSERT_TRUE(imported) << c.name << ": " << failure;
    EXPECT_EQ(imported->file.name, c.name);
    EXPECT_EQ(imported->width, c.width) << c.name;
    EXPECT_EQ(imported->height, c.height) << c.name;
    const std::vector<std::uint8_t>& bmp = imported->file.bytes;
    // Requiring more than 30 bytes keeps the reads at offsets 18, 19 and 28 inside the file.
    ASSERT_GT(bmp.size(), 30u) << c.name;
    EXPECT_EQ(std::string(bmp.begin(), bmp.begin() + 2), "BM") << c.name;
    // The width sits at offset 18 of the BMP headers, after the 14-byte file header and the 4-byte
    // info-header size.
    EXPECT_EQ(bmp[18] | bmp[19] << 8, c.width) << c.name;  // the header's width, little-endian
    // 8 bits a pixel means an indexed picture with a palette.
    EXPECT_EQ(bmp[28], 8) << c.name;                       // bits per pixel
  }
}

// A wide picture, its upper half red and its lower half blue: too tall in proportion for the credits strip.
std::vector<std::uint8_t> halves_rgba(int w, int h) {
  // Filling with 255 leaves every alpha byte opaque.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      const bool upper = y < h / 2;
      p[0] = upper ? 220 : 20, p[1] = 20, p[2] = upper ? 20 : 220;
    }
  }
  return rgba;
}

TEST(ImportImage, FillCoversTheSlotKeepingThePartItsAnchorNames) {
  struct Case {
    const char* what;
    tools::ImageOptions options;
    const char* said;
    int red_share, blue_share, black_share;  // percent of the strip below its gold rule
  };
  // fill_centre keeps the default anchor. The expected crop from (0, 94) shows that default to be
  // the centre.
  tools::ImageOptions fill_top, fill_bottom, fill_centre;
  fill_top.scale = fill_bottom.scale = fill_centre.scale = tools::PictureScale::fill;
  fill_top.anchor = *tools::picture_anchor_named("top");
  fill_bottom.anchor = *tools::picture_anchor_named("bottom left");
  const Case cases[] = {
      {"fitted", {}, "690x390 scaled down to 69x39 (nothing cropped), centred on black", 5, 5, 80},
      {"filled from the top", fill_top, "690x390 scaled down to 400x226 and cropped to 400x39 from (0, 0)", 100, 0, 0},
      {"filled from the bottom", fill_bottom, "cropped to 400x39 from (0, 187)", 0, 100, 0},
      {"filled from the centre", fill_centre, "cropped to 400x39 from (0, 94)", 50, 50, 0},
  };
  for (const Case& c : cases) {
    std::string failure;
    const auto imported = tools::import_image(png_of(690, 390, halves_rgba(690, 390)), "wide.png",
                                              tools::ImageSlot::credits, tools::assets::CreditsDesign{}.gold, failure,
                                              c.options);
    ASSERT_TRUE(imported) << c.what << ": " << failure;
    EXPECT_NE(imported->summary.find(c.said), std::string::npos) << c.what << ": " << imported->summary;
    int red = 0, blue = 0, black = 0, all = 0;
    // Row 0 is the gold rule, so the shares are counted over rows 1 to 39.
    for (int y = 1; y < 40; ++y) {
      for (int x = 0; x < 400; ++x, ++all) {
        const tools::Rgb888 p = imported->picture.palette[imported->picture.at(x, y)];
        red += p.r > 150 && p.b < 100;
        blue += p.b > 150 && p.r < 100;
        black += p.r + p.g + p.b == 0;
      }
    }
    EXPECT_NEAR(red * 100.0 / all, c.red_share, 5) << c.what;
    EXPECT_NEAR(blue * 100.0 / all, c.blue_share, 5) << c.what;
    EXPECT_GE(black * 100.0 / all, c.black_share) << c.what;
  }
}

// How many different palette colours the pixels of a region use.
std::size_t colours_in(const tools::IndexedImage& picture, int left, int top, int right, int bottom) {
  std::vector<bool> seen(256);
  std::size_t count = 0;
  for (int y = top; y < bottom; ++y) {
    // A region's bounds are half-open. A palette index is counted the first time it is seen, then
    // marked as seen.
    for (int x = left; x < right; ++x) count += !seen[picture.at(x, y)], seen[picture.at(x, y)] = true;
  }
  return count;
}

// The logo's grain: a flat picture gets it unless it is turned off, a picture of its own texture does not,
// and the grain stays within a few levels of the picture's colours.
TEST(ImportImage, AFlatLogoGetsAFineGrainSoTheLightShowsNoRings) {
  std::vector<std::uint8_t> flat(640 * 480 * 4, 0), noisy(640 * 480 * 4, 0);
  for (std::size_t i = 0; i < flat.size(); i += 4) {
    const std::size_t pixel = i / 4;
    // The flat picture is a light grey rectangle, columns 201 to 439 and rows 181 to 299, on an
    // opaque black ground.
    const bool letter = pixel % 640 > 200 && pixel % 640 < 440 && pixel / 640 > 180 && pixel / 640 < 300;
    flat[i] = flat[i + 1] = flat[i + 2] = letter ? 230 : 0;
    // The noisy picture takes bits 24 to 31 of the pixel index times a large constant, so
    // neighbouring pixels get grey levels far apart.
    noisy[i] = noisy[i + 1] = noisy[i + 2] = static_cast<std::uint8_t>((pixel * 2654435761u) >> 24);
    flat[i + 3] = noisy[i + 3] = 255;
  }
  struct Case {
    const char* what;
    std::vector<std::uint8_t> rgba;
    tools::LogoTexture texture;
    bool grained;
  };
  const Case cases[] = {
      {"a flat picture", flat, tools::LogoTexture::automatic, true},
      {"a flat picture with the grain off", flat, tools::LogoTexture::off, false},
      {"a picture with a texture of its own", noisy, tools::LogoTexture::automatic, false},
      {"a picture with a texture of its own, grain on", noisy, tools::LogoTexture::on, true},
  };
  for (const Case& c : cases) {
    std::string failure;
    tools::ImageOptions options;
    options.texture = c.texture;
    const auto imported =
        tools::import_image(png_of(640, 480, c.rgba), "logo.png", tools::ImageSlot::logo, {}, failure, options);
    ASSERT_TRUE(imported) << c.what << ": " << failure;
    EXPECT_EQ(imported->summary.find("a fine grain added") != std::string::npos, c.grained) << c.what;
    // Only the flat picture's black ground is examined.
    if (c.rgba == flat) {
      // The black ground: one colour as drawn, a few near-black ones with the grain.
      const std::size_t ground = colours_in(imported->picture, 0, 0, 200, 180);
      EXPECT_EQ(ground > 1, c.grained) << c.what;
      for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 200; ++x) {
          // The grain keeps the ground near black: its three channels sum to at most 21, an
          // average of 7 levels.
          EXPECT_LE(brightness(imported->picture.palette[imported->picture.at(x, y)]), 3 * 7) << c.what;
        }
      }
    }
  }
}

TEST(ImportImage, RefusesWhatIsNotAPngOrJpeg) {
  std::string failure;
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  // Five bytes of text carry neither a PNG nor a JPEG signature.
  EXPECT_FALSE(tools::import_image(text, "notes.txt", tools::ImageSlot::logo, {}, failure));
  EXPECT_NE(failure.find("not a PNG or JPEG"), std::string::npos);
  // A picture cut short is refused or decoded as far as it goes, never read beyond (ASan runs this).
  std::vector<std::uint8_t> cut = png_of(40, 40, disc_rgba(40, 40));
  // Half of the encoded PNG is kept. The result is ignored, since either refusing or decoding part
  // of it is acceptable here.
  cut.resize(cut.size() / 2);
  tools::import_image(cut, "cut.png", tools::ImageSlot::logo, {}, failure);
}

}  // namespace
