// Making the asset set in memory, and writing it into a folder.
#include "tools/assets/asset_set.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/asset_files.h"
#include "tools/assets/contact_sheet.h"
#include "tools/assets/font_sheets.h"
#include "tools/assets/group_text.h"
#include "tools/assets/knot_mesh.h"
#include "tools/object/object_report.h"
#include "tools/assets/music_score.h"
#include "tools/assets/pictures.h"
#include "tools/assets/texts.h"
#include "tools/files/folder_write.h"

namespace tools::assets {
namespace {

// Copies each char of the string as one byte, with no terminator and no conversion. The set's text
// files go through here.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The picture given in the design's place, or the design lettered.
template <typename Design>
std::optional<IndexedImage> picture_of(const std::optional<IndexedImage>& given, const Design& design,
                                       std::optional<IndexedImage> (*letter)(const Design&)) {
  // A given picture is used even when the design was also changed. The letter function runs only
  // when no picture is given, and its empty result then fails the whole set.
  return given ? given : letter(design);
}

// The recipe's object file text, or the knot's; none, with `failure` saying why, when the knot comes out broken.
std::optional<std::string> object_text_of(const AssetRecipe& recipe, std::string& failure) {
  // A given object text passes through unchecked. Only the built-in knot is run through
  // object_text_flaws.
  if (recipe.object_text) return recipe.object_text;
  std::string text = object_file_text(make_knot_mesh());
  const std::string flaws = object_text_flaws(text);
  if (!flaws.empty()) {
    failure = "the knot mesh is broken: " + flaws;
    return std::nullopt;
  }
  return text;
}

// The recipe's module, or the built-in tune composed; none, with `failure` saying why, when it cannot be composed.
std::optional<std::vector<std::uint8_t>> music_of(const AssetRecipe& recipe, std::string& failure) {
  if (recipe.music) return recipe.music;
  try {
    // Any std::exception from composing or writing the tune becomes a one-line failure instead of
    // leaving this function.
    return music::write_xm(make_tune());
  } catch (const std::exception& fault) {
    failure = std::string("the tune cannot be composed: ") + fault.what();
    return std::nullopt;
  }
}

}  // namespace

// The steps run in order: the pictures and font sheets first, then the object, then the music. The
// first step that fails writes `failure` and returns nothing, so no later step runs.
std::optional<FileSet> make_asset_set(const AssetRecipe& recipe, std::string& failure) {
  const auto logo = picture_of(recipe.logo_picture, recipe.logo, make_logo);
  const auto banner = picture_of(recipe.banner_picture, recipe.banner, make_banner);
  const auto credits = picture_of(recipe.credits_picture, recipe.credits, make_credits);
  const auto large_font = make_large_font_sheet(recipe.scroll_font, recipe.scroll_font_file);
  const auto small_font = make_small_font_sheet();
  // Any of the five being missing gives this one message, whichever of them failed.
  if (!logo || !banner || !credits || !large_font || !small_font) {
    failure = "cannot read the DejaVu fonts (Debian package fonts-dejavu-core)";
    return std::nullopt;
  }
  // The blob has no failing case: a given picture is copied, otherwise one is made.
  const IndexedImage blob = recipe.blob_picture ? *recipe.blob_picture : make_blob();
  const auto object = object_text_of(recipe, failure);
  if (!object) return std::nullopt;
  const auto tune = music_of(recipe, failure);
  if (!tune) return std::nullopt;
  // The contact sheet is drawn from the same pictures that are written as files, the blob
  // included.
  const SheetPictures pictures{*logo, *banner, *credits, blob, *large_font, *small_font};
  FileSet set;
  // The group file is written only when the recipe's group differs from a default-built GroupFile,
  // and then it comes first in the set.
  if (recipe.group != shell::GroupFile{}) set.push_back({shell::group_file_name, bytes_of(group_file_text(recipe.group))});
  // The NFO's name comes from nfo_files.front(), so the group's list of NFO names must not be
  // empty.
  set.insert(set.end(), {
      {base::logo_file_name, encode_bmp8(*logo)},
      {base::blob_file_name, encode_bmp8(blob)},
      {base::banner_file_name, encode_bmp8(*banner)},
      {base::credits_file_name, encode_bmp8(*credits)},
      {base::large_font_file_name, encode_bmp8(*large_font)},
      {base::small_font_file_name, encode_bmp8(*small_font)},
      {base::script_file_name, bytes_of(make_script(recipe.greetings, recipe.credits_line))},
      {base::object_file_name, bytes_of(*object)},
      {recipe.group.nfo_files.front(), make_nfo(recipe.nfo_text)},
      {base::music_file_name, *tune},
      {contact_sheet_file_name, make_contact_sheet(pictures)},
  });
  return set;
}

bool generate_assets(const std::filesystem::path& dir, const AssetRecipe& recipe, std::FILE* progress,
                     const char* tool) {
  std::string failure;
  const auto set = make_asset_set(recipe, failure);
  // write_folder runs only when the set was made. Either step's reason ends up in the one
  // `failure` string printed here.
  if (!set || !write_folder(dir, *set, failure)) {
    std::fprintf(stderr, "%s: %s\n", tool, failure.c_str());
    return false;
  }
  // Files are listed only after the whole folder is written: the size right-aligned in eight
  // columns, then the path under `dir`, e.g. "    1078  dir/name".
  for (const NamedFile& file : *set) std::fprintf(progress, "%8zu  %s\n", file.bytes.size(), (dir / file.name).c_str());
  return true;
}

}  // namespace tools::assets
