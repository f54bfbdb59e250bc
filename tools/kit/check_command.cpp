// Checking a folder as the intro will see it.
#include "tools/kit/check_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/asset_files.h"
#include "base/frame_geometry.h"
#include "base/image.h"
#include "engine3d/object_loader.h"
#include "engine3d/object_texture.h"
#include "music/xm_loader.h"
#include "scene/bitmap_font.h"
#include "scene/effect_tables.h"
#include "shell/bmp_reader.h"
#include "shell/group_file.h"
#include "shell/nfo_check.h"
#include "shell/nfo_screen.h"
#include "shell/script_reader.h"
#include "tools/assets/group_text.h"
#include "tools/cli/command_line.h"
#include "tools/cli/message_text.h"
#include "tools/files/in_folder.h"
#include "tools/object/object_report.h"
#include "tools/object/object_view.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// Where the screens draw the pictures, and so the largest each can be before the frame's edge cuts it.
struct DrawnArea {
  // Both bounds are inclusive. fits treats them as the most an image may measure, while check_font
  // reads the same struct as the least size a glyph sheet needs.
  int max_width, max_height;
};
constexpr DrawnArea blob_area{30, 120};       // ten blobs with their corners up to column 610, row 360
constexpr DrawnArea banner_area{640, 170};    // at the top of the NFO screen, above its lines at row 170
// The room from the strip's corner to the frame's right and bottom edges, so it follows
// shell::credits_strip_x and credits_strip_y if they change.
constexpr DrawnArea credits_area{base::frame_width - shell::credits_strip_x,
                                 base::frame_height - shell::credits_strip_y};
// The glyph sheets hold their cells from the top left: 20 x 3 cells of 16x24, and 40 x 2 cells of 8x14.
constexpr DrawnArea large_sheet{320, 72};
// From the cells above: 40 x 8 = 320 and 2 x 14 = 28, as the large sheet's 20 x 16 = 320 and 3 x
// 24 = 72.
constexpr DrawnArea small_sheet{320, 28};

// A name the intro cannot open (a loop of links among them) is a file that is not present, as the intro
// finds it.
FileCheck row(const char* file, const std::string& reader, const std::string& intro, FileOutcome outcome) {
  // The error_code overload does not throw; on any error is_regular_file returns false, so the row
  // says "no". The name is relative, so it is looked up in the current folder that check_folder
  // has entered.
  std::error_code error;
  return {file, fs::is_regular_file(file, error), reader, intro, outcome};
}

std::string size_words(const base::Image& image) {
  // For example "640x480, 8 bits"; the height is the image's row count.
  return std::to_string(image.width) + "x" + std::to_string(image.row_count()) + ", " +
         std::to_string(image.bits_per_pixel) + " bits";
}

// The bitmap as load_bmp reads it, or why not; none-empty `image` only when it loaded.
std::string read_bitmap(const char* file, base::Image& image) {
  const base::LoadResult result = shell::read_bmp_file(file, image);
  // A missing file gets its own words so the table tells it apart from a file that opened but was
  // refused; any other failure shows the reader's own reason.
  if (result.status == base::LoadStatus::cannot_open) return "cannot be opened";
  if (!result.loaded()) return "refused: " + result.reason;
  return size_words(image);
}

bool fits(const base::Image& image, DrawnArea area) {
  // An image exactly the area's size fits: a 30x120 blob.bmp passes blob_area, a 31-pixel-wide one
  // does not.
  return image.width <= area.max_width && image.row_count() <= area.max_height;
}

std::string area_words(DrawnArea area) {
  return std::to_string(area.max_width) + "x" + std::to_string(area.max_height);
}

FileCheck check_script() {
  shell::ScriptText script;
  const base::LoadResult result = shell::read_script_file(base::script_file_name, script);
  // Any failed load, whatever its status, is reported as the intro ending.
  if (!result.loaded()) {
    return row(base::script_file_name, "cannot be opened", "shows \"Can't find data file zarn.dat\" and ends", FileOutcome::ends);
  }
  // Index 0 is taken as the upper scroll line and 1 as the lower.
  const std::string& upper = script.parts[0];
  const std::string& lower = script.parts[1];
  const std::string reader = "script: upper line " + std::to_string(upper.size()) + " characters, lower " +
                             std::to_string(lower.size());
  // Both lines empty is taken to hint at a missing start marker, hence the question in the reader
  // column. It is still only a fallback, not an end.
  if (upper.empty() && lower.empty()) {
    return row(base::script_file_name, reader + " (no ZARNSTART on its first line?)", "runs with both scroll lines empty",
               FileOutcome::falls_back);
  }
  // The scroll font is built here before large_font's glyphs are queried below.
  scene::create_large_font();
  // A glyph of width 0 counts as missing; '\n' is never counted.
  const auto no_glyph = [](char c) { return c != '\n' && scene::large_font.glyph(static_cast<unsigned char>(c)).width == 0; };
  // Bytes are counted, not characters: a two-byte UTF-8 letter with no glyph for either byte adds
  // 2.
  const auto missing = std::count_if(upper.begin(), upper.end(), no_glyph) + std::count_if(lower.begin(), lower.end(), no_glyph);
  // Missing glyphs are checked before an empty line, so when both apply, this message is the one
  // shown.
  if (missing > 0) {
    return row(base::script_file_name, reader, "scrolls them, leaving out " + std::to_string(missing) +
               " characters the scroll font has no glyph for", FileOutcome::falls_back);
  }
  if (upper.empty() || lower.empty()) {
    return row(base::script_file_name, reader, std::string("scrolls them, the ") + (upper.empty() ? "upper" : "lower") +
               " line empty", FileOutcome::falls_back);
  }
  return row(base::script_file_name, reader, "scrolls them", FileOutcome::as_intended);
}

FileCheck check_music() {
  base::LoadResult result;
  // Only channel_count and song_length are read for the table; the module is released when the
  // function returns.
  const music::OwnedModule module = music::load_module_file(base::music_file_name, result);
  if (!module) {
    const std::string reader = result.status == base::LoadStatus::cannot_open ? "cannot be opened"
                                                                               : "refused: " + result.reason;
    return row(base::music_file_name, reader, "runs without music", FileOutcome::falls_back);
  }
  return row(base::music_file_name,
             "XM module, " + std::to_string(module->channel_count) + " channels, " +
                 std::to_string(module->song_length) + " orders",
             "plays it from the intro's first frame", FileOutcome::as_intended);
}

FileCheck check_font(const char* file, DrawnArea sheet, const char* drawn) {
  base::Image image;
  const std::string reader = read_bitmap(file, image);
  // An empty image covers both a file that did not open and one the reader refused, with
  // read_bitmap's words telling which.
  if (image.empty() || image.bits_per_pixel != 8) {
    return row(file, reader, std::string("draws no ") + drawn + " (the sheet must be an 8-bit bitmap)",
               FileOutcome::falls_back);
  }
  // Here the area is a minimum. A smaller sheet still loads but loses the glyphs in the cells it
  // lacks; a 320x48 large sheet, for example, has no third row of cells.
  if (image.width < sheet.max_width || image.row_count() < sheet.max_height) {
    return row(file, reader, std::string("draws the ") + drawn + " with the glyphs beyond the sheet missing (it needs " +
               area_words(sheet) + ")", FileOutcome::falls_back);
  }
  return row(file, reader, std::string("draws the ") + drawn + " with it", FileOutcome::as_intended);
}

FileCheck check_logo() {
  base::Image image;
  const std::string reader = read_bitmap(base::logo_file_name, image);
  // The usable test lives in scene::logo_is_usable; the requirement quoted in the message is
  // written here by hand and has to be kept in step with it.
  if (!scene::logo_is_usable(image)) {
    return row(base::logo_file_name, reader, "draws a black logo (it needs 640x480, 8 bits, with a palette)",
               FileOutcome::falls_back);
  }
  return row(base::logo_file_name, reader, "lights it as the bump-mapped logo", FileOutcome::as_intended);
}

// A shaded image: blob.bmp, zarn.bmp, credits.bmp.
FileCheck check_shaded(const char* file, DrawnArea area, const char* drawn) {
  base::Image image;
  const std::string reader = read_bitmap(file, image);
  if (image.empty() || image.bits_per_pixel != 8) {
    return row(file, reader, std::string("draws no ") + drawn + " (it must be an 8-bit bitmap)", FileOutcome::falls_back);
  }
  // A larger image is still drawn, only cut at the frame's edge, so it is a flaw rather than an
  // end.
  if (!fits(image, area)) {
    return row(file, reader, std::string("draws the ") + drawn + " cut at the frame's edge (it fits in " +
               area_words(area) + ")", FileOutcome::falls_back);
  }
  return row(file, reader, std::string("draws the ") + drawn, FileOutcome::as_intended);
}

// credits.bmp is also the 3D objects' texture.
FileCheck check_credits() {
  // The strip is checked first. Then the same file is read again as the objects' shades; a failure
  // there is appended to the strip's row and downgrades it to a flaw, even when the strip itself
  // passed.
  FileCheck strip = check_shaded(base::credits_file_name, credits_area, "credits strip");
  // Only the shades are loaded into this object, and it is dropped when the function returns.
  auto object = std::make_unique<engine3d::Object3D>();
  if (!engine3d::load_object_shades(*object, base::credits_file_name)) {
    strip.intro += "; the 3D objects in grey (their colour is pixel byte 257 of an 8-bit strip)";
    strip.outcome = FileOutcome::falls_back;
  }
  return strip;
}

FileCheck check_object() {
  auto object = std::make_unique<engine3d::Object3D>();
  const base::LoadResult result = engine3d::load_object(engine3d::object_file_name, *object);
  if (!result.loaded()) {
    // As in read_bitmap, a file that cannot be opened is told apart from one that was refused.
    const bool missing = result.status == base::LoadStatus::cannot_open;
    return row(engine3d::object_file_name, missing ? "cannot be opened" : "refused: " + result.reason,
               std::string("shows \"") + engine3d::object_failure_message(result) + "\" and ends", FileOutcome::ends);
  }
  const std::string reader = "object: " + std::to_string(object->vertex_count()) + " vertices, " +
                             std::to_string(object->face_count()) + " faces";
  const ObjectReport report = inspect_object(*object);
  const std::string flaws = flaws_text(report);
  // The checks are ordered by severity: faces that do not draw rule out the view and surface
  // checks, and a bad view rules out the surface check.
  if (!report.draws_right()) {
    return row(engine3d::object_file_name, reader + "; " + flaws,
               "draws both objects with faces missing (zarn-tool obj check says where)", FileOutcome::falls_back);
  }
  const ObjectView view = view_of(*object);
  // When the objects are not seen, the view's own verdict becomes the intro column.
  if (!view.seen) return row(engine3d::object_file_name, reader, view.verdict, FileOutcome::falls_back);
  // Holes only warn, and check counts a warning as the intro running.
  if (!report.is_surface()) {
    return row(engine3d::object_file_name, reader + "; " + flaws,
               "draws both objects, showing their holes (zarn-tool obj check says where)", FileOutcome::warns);
  }
  return row(engine3d::object_file_name, reader + ", closed, faces inward", "draws both objects",
             FileOutcome::as_intended);
}

// What the group's file changes of the intro's layout, or "the intro's own".
std::string layout_words(const shell::GroupFile& group) {
  const shell::IntroLayout& layout = group.layout;
  // A default-constructed layout stands for the intro's own values, which the group's values are
  // compared against.
  const shell::IntroLayout own;
  std::vector<std::string> changes;
  // Setting either coordinate lists both, the unset one as "as the intro's". With only objects_x =
  // 320 the entry reads "objects centred at x 320, y as the intro's".
  if (layout.objects_x || layout.objects_y) {
    changes.push_back("objects centred at x " + (layout.objects_x ? std::to_string(*layout.objects_x) : "as the intro's") +
                      ", y " + (layout.objects_y ? std::to_string(*layout.objects_y) : "as the intro's"));
  }
  if (layout.objects_size != own.objects_size) changes.push_back("objects at " + std::to_string(layout.objects_size) + " % size");
  if (layout.objects_turn != own.objects_turn) {
    changes.push_back("turning at " + std::to_string(layout.objects_turn) + " % speed");
  }
  // Scroll colours are listed whenever they are set, even if they equal the intro's.
  if (layout.top_scroll_colours) changes.push_back("upper scroll line " + assets::scroll_colour_text(*layout.top_scroll_colours, " to "));
  if (layout.bottom_scroll_colours) {
    changes.push_back("lower scroll line " + assets::scroll_colour_text(*layout.bottom_scroll_colours, " to "));
  }
  if (layout.top_scroll_step != own.top_scroll_step) {
    changes.push_back("upper line " + std::to_string(layout.top_scroll_step) + " pixels a frame");
  }
  if (layout.bottom_scroll_step != own.bottom_scroll_step) {
    changes.push_back("lower line " + std::to_string(layout.bottom_scroll_step) + " pixels a frame");
  }
  // Particles and blobs are listed only when switched off.
  if (!layout.particles) changes.push_back("no particles");
  if (!layout.blobs) changes.push_back("no blobs");
  if (group.start_in_window) changes.push_back("starts in a window");
  // For example "no particles, no blobs, starts in a window".
  return changes.empty() ? "the intro's own" : joined(changes);
}

// The group's file is read first: the NFO files looked for and every line after depend on it.
FileCheck check_group(shell::GroupFile& group) {
  const shell::GroupFileRead read = shell::read_group_file();
  // group takes the read result even when a problem was found, so the NFO lookup and every later
  // line use whatever read_group_file returned.
  group = read.group;
  if (!read.problem.empty()) {
    return row(shell::group_file_name, "set aside: " + read.problem,
               "plays under ZARN's own name and layout (zarn-tool kit build writes the file)", FileOutcome::falls_back);
  }
  // The row is built with empty texts first, only to learn whether the file is present; an absent
  // group file is not a flaw.
  FileCheck check = row(shell::group_file_name, "", "", FileOutcome::as_intended);
  if (!check.present) {
    check.reader = "none";
    check.intro = "plays under ZARN's own name and layout";
    return check;
  }
  check.reader = "group " + group.name + ", file name " + group.file_name;
  check.intro = "plays as " + group.name + "; layout: " + layout_words(group);
  return check;
}

FileCheck check_nfo(const shell::GroupFile& group, const shell::NfoCheckResult& result) {
  const shell::VerdictText text = shell::verdict_text(result.verdict, group);
  const std::string verdict = std::string("shows \"") + text.verdict + "\"";
  if (result.verdict == shell::nfo_verdict_missing) {
    // No file opened, so the row names the first file looked for and marks it not present.
    return {group.nfo_files.front(), false, "none of " + joined(group.nfo_files) + " opens", verdict + "; Escape ends it",
            FileOutcome::ends};
  }
  // "-" stands in the table for an empty trailer.
  std::string reader = "checksum " + result.computed + ", trailer " + (result.expected.empty() ? "-" : result.expected);
  FileCheck check{result.file, true, reader, verdict, FileOutcome::as_intended};
  // An empty computed checksum is reported as a file over 1 MiB that fails without being read.
  if (result.computed.empty()) check.reader = "over 1 MiB: failed unread";
  // Only a passed verdict runs as intended; any other verdict ends the intro.
  if (result.verdict == shell::nfo_verdict_passed) {
    check.intro += "; space goes on to the intro";
    return check;
  }
  check.intro += "; Escape ends it (zarn-tool nfo sign " + result.file + " signs it)";
  check.outcome = FileOutcome::ends;
  return check;
}

const char* outcome_mark(FileOutcome outcome) {
  // Each mark is at most four characters, the width print_table gives its first column.
  switch (outcome) {
    case FileOutcome::as_intended: return "ok";
    case FileOutcome::warns: return "WARN";
    case FileOutcome::falls_back: return "FLAW";
    case FileOutcome::ends: return "ENDS";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

// A pointer to a member lets one function measure any string column. The result is never less than
// `heading`, so the heading still fits.
std::size_t widest(const std::vector<FileCheck>& checks, std::string FileCheck::*field, std::size_t heading) {
  std::size_t width = heading;
  for (const FileCheck& c : checks) width = std::max(width, (c.*field).size());
  return width;
}

void print_table(const std::vector<FileCheck>& checks) {
  // printf's * width takes an int, hence the casts. The last column is left unpadded.
  const int file_width = static_cast<int>(widest(checks, &FileCheck::file, 4));
  const int reader_width = static_cast<int>(widest(checks, &FileCheck::reader, 13));
  std::printf("%-4s  %-*s  %-7s  %-*s  %s\n", "", file_width, "file", "present", reader_width, "the reader",
              "the intro");
  for (const FileCheck& c : checks) {
    std::printf("%-4s  %-*s  %-7s  %-*s  %s\n", outcome_mark(c.outcome), file_width, c.file.c_str(),
                c.present ? "yes" : "no", reader_width, c.reader.c_str(), c.intro.c_str());
  }
}

// The words the viewer reads: the window's title and the NFO screen's lines for the verdict the folder gets.
std::vector<std::string> intro_words(const shell::GroupFile& group, shell::NfoVerdict verdict) {
  // intro_words uses the same verdict_text as check_nfo, so these lines match the NFO row of the
  // table.
  const shell::VerdictText text = shell::verdict_text(verdict, group);
  return {"window title  " + group.window_title(),
          "NFO screen    " + group.nfo_screen_line(shell::NfoScreenLine::checking),
          "              " + text.verdict,
          "              " + text.release,
          "              " + text.key_hint};
}

int check(const std::string& dir) {
  std::error_code error;
  // The error_code overload keeps a bad path from throwing; it simply counts as not a folder.
  if (!fs::is_directory(dir, error)) {
    std::fprintf(stderr, "zarn-tool check: %s is not a folder\n", dir.c_str());
    return exit_failure;
  }
  std::string cannot_enter;
  std::vector<std::string> said;
  const std::vector<FileCheck> checks = check_folder(dir, &cannot_enter, &said);
  // check_folder otherwise always returns its eleven rows, so an empty result can only mean the
  // folder could not be entered.
  if (checks.empty()) {
    std::fprintf(stderr, "zarn-tool check: %s\n", cannot_enter.c_str());
    return exit_failure;
  }
  print_table(checks);
  std::printf("what the intro says:\n");
  for (const std::string& line : said) std::printf("  %s\n", line.c_str());
  // A warning still counts as the intro running; only a flaw or an end makes the exit code a
  // failure.
  const auto runs = [](const FileCheck& c) {
    return c.outcome == FileOutcome::as_intended || c.outcome == FileOutcome::warns;
  };
  const bool intended = std::all_of(checks.begin(), checks.end(), runs);
  const bool warned = std::any_of(checks.begin(), checks.end(), [](const FileCheck& c) { return c.outcome == FileOutcome::warns; });
  std::printf("%s\n", !intended ? "the intro would not run as intended"
                      : warned  ? "the intro runs as intended, with the warnings above"
                                : "the intro runs as intended");
  return intended ? exit_ok : exit_failure;
}

void define_check(CLI::App& command, CommandRun& run) {
  // The string lives in a shared_ptr because add_option keeps a reference to it, which has to
  // outlive this function until run_on_request runs check.
  auto dir = std::make_shared<std::string>();
  command.add_option("DIR", *dir, "the folder the intro would start from")->required();
  run_on_request(command, run, dir, check);
}

}  // namespace

std::vector<FileCheck> check_folder(const std::string& dir, std::string* cannot_enter,
                                    std::vector<std::string>* intro_says) {
  // The checks run from inside the folder: the intro opens its files by bare name from where it starts.
  const InFolder folder(dir);
  // Nothing else is checked outside the folder; the caller receives an empty list and, when it
  // asks, the reason.
  if (!folder.entered()) {
    if (cannot_enter) *cannot_enter = folder.failure();
    return {};
  }
  shell::GroupFile group;
  // The group's file must be read before the NFO check, because group.nfo_files comes from it.
  FileCheck group_check = check_group(group);
  // The NFO files are checked once, and the result feeds both intro_words and the NFO row, so the
  // two agree.
  const shell::NfoCheckResult nfo = shell::check_nfo_files(group.nfo_files);
  if (intro_says) *intro_says = intro_words(group, nfo.verdict);
  // A braced list evaluates its elements left to right, so the checks run in the order the table
  // prints, all while `folder` keeps the folder entered.
  return {std::move(group_check),
          check_script(),
          check_music(),
          check_font(base::large_font_file_name, large_sheet, "scroll lines"),
          check_font(base::small_font_file_name, small_sheet, "NFO screen's text"),
          check_logo(),
          check_shaded(base::blob_file_name, blob_area, "blobs"),
          check_shaded(base::banner_file_name, banner_area, "NFO screen's banner"),
          check_credits(),
          check_object(),
          check_nfo(group, nfo)};
}

// The entry that puts "check" on the tool's command line, with define_check adding its DIR
// argument.
const Command check_command = {"check", "reads every file of a folder as the intro does and says what it will do",
                               define_check};

}  // namespace tools
