// "group.txt" as a kit writes it: the format line and every setting that differs from the intro's own.
#pragma once

#include <string>

#include "shell/group_file.h"

namespace tools::assets {

// The group file that reads back as `group`; the intro's own group needs no file (make_asset_set writes
// none for it).
std::string group_file_text(const shell::GroupFile& group);

// A scroll line's colours as "#rrggbb": one when the gradient rises from black, as the group file reads
// one colour, otherwise both with `between` between them.
std::string scroll_colour_text(const shell::ScrollColours& colours, const char* between = " ");

}  // namespace tools::assets
