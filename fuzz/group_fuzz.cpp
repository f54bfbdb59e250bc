// The group file reader over any bytes: it either takes the file whole, with every value within what the
// screens can show, or sets it aside with one line and the intro's own group.
#include <cstdint>
#include <cstdlib>

#include "base/font_characters.h"
#include "shell/group_file.h"

namespace {

bool drawable(const std::string& text, std::size_t most) {
  if (text.size() > most) return false;
  for (char c : text) {
    if (!base::small_font_draws(c)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const shell::GroupFileRead read = shell::read_group_bytes({data, size});
  const shell::GroupFile& group = read.group;
  if (!read.problem.empty() && (read.problem.find('\n') != std::string::npos || !(group == shell::GroupFile{}))) std::abort();
  if (group.name.empty() || !drawable(group.name, shell::group_name_max_characters)) std::abort();
  if (!shell::group_file_name_problem(group.file_name).empty()) std::abort();
  if (group.nfo_files.empty() || group.nfo_files.size() > shell::group_nfo_files_max) std::abort();
  for (const auto& line : group.nfo_screen_lines) {
    if (line && !drawable(*line, shell::nfo_screen_line_max_characters)) std::abort();
  }
  const shell::IntroLayout& layout = group.layout;
  if (layout.objects_x && (*layout.objects_x < 0 || *layout.objects_x > 639)) std::abort();
  if (layout.objects_y && (*layout.objects_y < 0 || *layout.objects_y > 479)) std::abort();
  if (layout.top_scroll_step < 1 || layout.bottom_scroll_step < 1) std::abort();
  return 0;
}
