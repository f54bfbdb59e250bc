// The group's file "group.txt": whose intro it is (the name on the NFO screen, in the window title and
// the message boxes, the file name its downloads carry, the NFO files to look for, the NFO screen's lines)
// and where its things sit (the objects' place, size and turning speed, the scroll lines' colours and
// speeds, whether the particles and blobs show, whether it starts in a window).
//
// The file is optional and plain text: "key = value" lines, and lines starting with # as notes. Its
// first setting is "format = 1", the version of the layout, so that later versions can add keys: a
// version-1 file holds only the keys below, and a file of a later version may hold keys this program
// passes over. Every key may be left out and keeps the intro's own value. Without the file, or with an
// empty one, the intro is ZARN's exactly; a file that is unreadable or breaks a rule is set aside whole,
// with one line saying why, and the intro is ZARN's too.
//
//   format = 1
//   name = HELIX CREW                   1 to 24 characters the NFO screen's font draws
//   file_name = helix-crew              the program's and the downloads' name: a-z 0-9 - _, up to 32;
//                                       by default the name in lower case with "-" for the rest
//   nfo_files = HELIX-CREW.NFO, ZARN.NFO  the NFO files looked for, in order (1 to 8), any letter case
//   nfo_checking = Checking HELIX CREW NFO...   a line of the NFO screen in full (0 to 78 characters of
//   nfo_missing, nfo_missing_release, nfo_missing_key, nfo_passed, nfo_passed_release, nfo_passed_key,
//   nfo_failed, nfo_failed_release, nfo_failed_key              the font); left out: ZARN's with the name
//   objects_x = 101                     where the two objects' centre sits on the screen: pixels from
//   objects_y = 126                     the left and from the top
//   objects_size = 100                  their size, percent of the object file's own (10 to 400)
//   objects_turn = 100                  how fast they turn, percent of the intro's own speed (0 to 1000)
//   top_scroll_colours = #4bf04b        a scroll line's colour: one colour, shaded from black, or two,
//   bottom_scroll_colours = #102040 #80c0ff   a gradient from the glyphs' darkest shade to their brightest
//   top_scroll_speed = 3                pixels per frame (1 to 16)
//   bottom_scroll_speed = 2
//   particles = yes                     whether the fountain shows
//   blobs = yes                         whether the blobs show
//   window = no                         yes: starts in a 640x480 window unless the command line says
//   music_credit, music_licence         for the downloads' README.txt (up to 200 characters of UTF-8)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/asset_files.h"
#include "base/rgb565.h"

namespace shell {

inline constexpr const char* group_file_name = "group.txt";
inline constexpr int group_format_version = 1;
// Far above any real group file (a few hundred bytes); a larger file is set aside unread.
inline constexpr std::size_t group_file_max_bytes = 64 * 1024;
inline constexpr std::size_t group_name_max_characters = 24;
inline constexpr std::size_t group_file_name_max_characters = 32;
inline constexpr std::size_t group_nfo_files_max = 8;
inline constexpr std::size_t group_nfo_file_name_max_characters = 64;
// What fits on a line of the NFO screen: 78 glyphs of 8 pixels from x = 10 end at 634.
inline constexpr std::size_t nfo_screen_line_max_characters = 78;
inline constexpr std::size_t group_credit_max_bytes = 200;

// The NFO screen's lines: the one above the verdict, then three per verdict (what the check found, what
// that says of the release, the key that goes on), in the order of the verdicts.
enum class NfoScreenLine : int {
  checking,
  missing, missing_release, missing_key,
  passed, passed_release, passed_key,
  failed, failed_release, failed_key,
};
inline constexpr std::size_t nfo_screen_line_count = 10;

// The keys of the lines in the group's file, in the enum's order.
extern const std::array<const char*, nfo_screen_line_count> nfo_screen_line_keys;

// A scroll line's colour table: shade k of the scroll font (0..15) gets from + (to - from)·k/15.
struct ScrollColours {
  base::Rgb888 from;
  base::Rgb888 to;

  bool operator==(const ScrollColours&) const = default;
};

// Where the intro's things sit and how they move; the defaults are the intro's own.
struct IntroLayout {
  std::optional<int> objects_x;  // pixels from the left of the objects' centre (0..639); none: the intro's own
  std::optional<int> objects_y;  // pixels from the top (0..479); none: the intro's own
  int objects_size = 100;        // percent of the object file's own size
  int objects_turn = 100;        // percent of the intro's own turning speed; 0 holds them still
  std::optional<ScrollColours> top_scroll_colours;  // none: the scroll font's own green
  std::optional<ScrollColours> bottom_scroll_colours;
  int top_scroll_step = 3;     // pixels per frame
  int bottom_scroll_step = 2;  // pixels per frame
  bool particles = true;
  bool blobs = true;

  bool operator==(const IntroLayout&) const = default;
};

struct GroupFile {
  std::string name = "ZARN";
  std::string file_name = "zarn";
  std::vector<std::string> nfo_files{base::nfo_file_names.begin(), base::nfo_file_names.end()};
  // A line given in full; none: the intro's own line with the group's name in it.
  std::array<std::optional<std::string>, nfo_screen_line_count> nfo_screen_lines;
  IntroLayout layout;
  bool start_in_window = false;
  std::optional<std::string> music_credit;   // none: not said
  std::optional<std::string> music_licence;  // none: not said

  // "[-ZARN-]"; "]-ZARN-[" heads the sound output's message box, the name alone the others.
  std::string window_title() const { return "[-" + name + "-]"; }
  std::string sound_caption() const { return "]-" + name + "-["; }
  // What the NFO screen shows on that line.
  std::string nfo_screen_line(NfoScreenLine line) const;

  bool operator==(const GroupFile&) const = default;
};

// A group file as read: the group (the intro's own when the file is absent, empty or set aside) and,
// when it was set aside, why, in one line that names the file and the line ("group.txt line 3: name: ...").
struct GroupFileRead {
  GroupFile group;
  std::string problem;
};

// Reads a group file's bytes; `name` is the file's name in the problem line.
GroupFileRead read_group_bytes(std::span<const std::uint8_t> bytes, std::string_view name = group_file_name);

// Takes one setting into `group` as a version-1 file's line "key = value" takes it (the value as the line
// holds it once trimmed); why it cannot, or empty. A kit checks each value with it before writing the file.
std::string read_group_setting(std::string_view key, std::string_view value, GroupFile& group);

// Reads "group.txt" from the current folder: absent (no such file) is the intro's own group, not a problem.
GroupFileRead read_group_file(const char* path = group_file_name);

// The file name made of a group's name: lower case letters and digits, every other run of characters one
// "-", none at either end ("HELIX CREW" gives "helix-crew"); "zarn" when nothing is left.
std::string file_name_of_group(std::string_view name);

// Why a file name is not safe on every system (empty when it is): a-z, 0-9, "-" and "_", starting with a
// letter or digit, at most 32 characters, and none of the names Windows keeps for its devices.
std::string group_file_name_problem(std::string_view file_name);

// The program's one group, read by start-up before anything else.
extern GroupFile group;

}  // namespace shell
