// A Wavefront OBJ model made into the intro's object file: triangulated, centred, scaled to the size the
// intro's camera frames, every face turned so that its normal points into the object, and checked as
// `zarn-tool obj check` checks a file. A mesh the intro cannot load (a face with no area) is refused with
// what is wrong, never written; an open one, or one where more than two faces meet at an edge, is imported
// with a warning that names the OBJ's vertices and lines there, and its simple holes can be closed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tools {

// How long the diagonal of the object's bounds is made. The intro poses its objects in the top left
// corner of the picture, laid out around the knot (about 160 units across but slender); a solid object of
// this diagonal stays about as large there.
inline constexpr double imported_object_diagonal = 200.0;

struct ObjectImportOptions {
  bool close_holes = false;  // each hole whose outline is one simple loop is filled with triangles
};

// The object file's text; `report` gets what was done and what to look at, a line each. Nothing when the
// OBJ text holds no usable mesh: `report` then says why.
std::optional<std::string> import_object(const std::string& obj_text, const std::string& name,
                                         std::vector<std::string>& report, const ObjectImportOptions& options = {});

}  // namespace tools
