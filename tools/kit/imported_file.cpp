// The importers' files, named for the intro's folder.
#include "tools/kit/imported_file.h"

#include "base/asset_files.h"
#include "tools/object/object_import.h"

namespace tools {

// Wraps import_image and names the result after the slot's file, with the picture encoded as an
// 8-bit BMP. The width and height are taken from the same picture. On failure it returns nothing,
// and `failure` keeps whatever import_image wrote there.
std::optional<ImportedPicture> import_picture_file(const std::vector<std::uint8_t>& file, const std::string& name,
                                                   ImageSlot slot, const std::vector<Rgb888>& gold,
                                                   std::string& failure, const ImageOptions& options) {
  const auto imported = import_image(file, name, slot, gold, failure, options);
  if (!imported) return std::nullopt;
  return ImportedPicture{{image_slot_file_name(slot), encode_bmp8(imported->picture)},
                         imported->picture.width,
                         imported->picture.height,
                         imported->summary};
}

// The object text from import_object becomes the bytes of a file named base::object_file_name.
// When import_object gives nothing, the result is empty, and `report` holds its lines either way.
std::optional<NamedFile> import_object_file(const std::string& obj_text, const std::string& name,
                                            std::vector<std::string>& report, const ObjectImportOptions& options) {
  const auto text = import_object(obj_text, name, report, options);
  if (!text) return std::nullopt;
  return NamedFile{base::object_file_name, {text->begin(), text->end()}};
}

}  // namespace tools
