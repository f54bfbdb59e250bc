// The group's file: what a good one changes, and that every broken one is set aside whole, with one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/group_file.h"
#include "support/temp_dir.h"

namespace {

using shell::GroupFile;
using shell::NfoScreenLine;

// Hands the string's bytes to read_group_bytes as a pointer and a size, so a test needs no file on
// disk; because the size comes from the string and not from a terminator, texts holding a NUL byte
// reach the reader whole.
shell::GroupFileRead read_text(const std::string& text) {
  return shell::read_group_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Text that sets nothing must leave the defaults untouched: an empty text, a text of only a note
// and blank or space-only lines, and a lone byte order mark each give no problem and a group equal
// to a default-constructed one.
TEST(GroupFile, WithoutSettingsTheIntroIsZarnsOwn) {
  test_support::WorkingFolder folder;
  const GroupFile own;
  for (const char* text : {"", "# only a note\n\n   \n", "\xEF\xBB\xBF"}) {
    const auto read = read_text(text);
    EXPECT_EQ(read.problem, "") << text;
    EXPECT_EQ(read.group, own) << text;
  }
  // The fresh working folder holds no group file, so this is the absent case, which must read like
  // an empty one rather than report a problem.
  const auto absent = shell::read_group_file();
  EXPECT_EQ(absent.problem, "");
  EXPECT_EQ(absent.group, own);
  // The intro's own words, exactly.
  EXPECT_EQ(own.window_title(), "[-ZARN-]");
  EXPECT_EQ(own.sound_caption(), "]-ZARN-[");
  EXPECT_EQ(own.nfo_screen_line(NfoScreenLine::checking), "Checking ZARN NFO...");
  EXPECT_EQ(own.nfo_screen_line(NfoScreenLine::failed_release),
            "This release is NOT an official ZARN release or was modified by 3rd party!");
  // The default NFO names are looked for in this order, so the order is part of the expectation,
  // not only the set.
  EXPECT_EQ(own.nfo_files, (std::vector<std::string>{"ZARN.NFO", "ZARNVEKO.NFO", "ZARNQIX.NFO"}));
  EXPECT_EQ(own.file_name, "zarn");
}

// One text sets every key, so any key the reader drops or misreads shows here; spaces around keys
// and values and after commas are trimmed, so "  name =   HELIX CREW  " gives a name with no outer
// spaces.
TEST(GroupFile, ReadsEveryKey) {
  // Written as Notepad would: a byte order mark and CR LF line ends.
  const auto read = read_text(
      "\xEF\xBB\xBF# HELIX CREW's intro\r\n"
      "format = 1\r\n"
      "  name =   HELIX CREW  \r\n"
      "nfo_files = HELIX-CREW.NFO, ZARN.NFO\r\n"
      "nfo_passed_release = A true HELIX CREW release!\r\n"
      "nfo_missing_key =\r\n"
      "objects_x = 480\r\nobjects_y = 300\r\nobjects_size = 150\r\nobjects_turn = 0\r\n"
      "top_scroll_colours = #40a0ff\r\nbottom_scroll_colours = #302000   #FFD040\r\n"
      "top_scroll_speed = 4\r\nbottom_scroll_speed = 16\r\n"
      "particles = no\r\nblobs = yes\r\nwindow = yes\r\n"
      "music_credit = \"Tune\" by Someone \xC3\xA9\r\nmusic_licence = CC BY 4.0\r\n");
  // ASSERT rather than EXPECT: with a problem the group is the default one and every check below
  // would fail for the same reason.
  ASSERT_EQ(read.problem, "");
  const GroupFile& group = read.group;
  EXPECT_EQ(group.name, "HELIX CREW");
  // No file_name key is given, so it is derived from the name: lower case, with the space turned
  // into '-'.
  EXPECT_EQ(group.file_name, "helix-crew") << "made of the name when not given";
  EXPECT_EQ(group.window_title(), "[-HELIX CREW-]");
  EXPECT_EQ(group.sound_caption(), "]-HELIX CREW-[");
  EXPECT_EQ(group.nfo_files, (std::vector<std::string>{"HELIX-CREW.NFO", "ZARN.NFO"}));
  // NFO lines the file leaves out are built from the name, so the "checking" and "missing" lines
  // carry the new name.
  EXPECT_EQ(group.nfo_screen_line(NfoScreenLine::checking), "Checking HELIX CREW NFO...");
  EXPECT_EQ(group.nfo_screen_line(NfoScreenLine::missing), "Unable to locate any HELIX CREW NFO file!");
  EXPECT_EQ(group.nfo_screen_line(NfoScreenLine::passed_release), "A true HELIX CREW release!");
  // A key given with an empty value sets that line to empty; it does not fall back to the built-in
  // line.
  EXPECT_EQ(group.nfo_screen_line(NfoScreenLine::missing_key), "") << "an empty line is a line too";
  EXPECT_EQ(group.nfo_screen_line(NfoScreenLine::passed_key), "Press -SPACE- to continue!");
  const shell::IntroLayout& layout = group.layout;
  EXPECT_EQ(layout.objects_x, 480);
  EXPECT_EQ(layout.objects_y, 300);
  EXPECT_EQ(layout.objects_size, 150);
  EXPECT_EQ(layout.objects_turn, 0);
  // A single colour gives a pair whose first colour is black and whose second is the one given.
  EXPECT_EQ(layout.top_scroll_colours, (shell::ScrollColours{{0, 0, 0}, {0x40, 0xa0, 0xff}}));
  // Two colours are kept in the order written, and hex digits are read in either letter case.
  EXPECT_EQ(layout.bottom_scroll_colours, (shell::ScrollColours{{0x30, 0x20, 0}, {0xff, 0xd0, 0x40}}));
  EXPECT_EQ(layout.top_scroll_step, 4);
  EXPECT_EQ(layout.bottom_scroll_step, 16);
  EXPECT_FALSE(layout.particles);
  EXPECT_TRUE(layout.blobs);
  EXPECT_TRUE(group.start_in_window);
  // The music credit keeps quotes and non-ASCII bytes as written, unlike the name, which refuses
  // any byte its font cannot draw.
  EXPECT_EQ(group.music_credit, "\"Tune\" by Someone \xC3\xA9");
  EXPECT_EQ(group.music_licence, "CC BY 4.0");
}

// A format number above 1 is accepted, and a key this reader does not know is then skipped without
// a problem; under format 1 the same unknown key is refused, as the "lettering" case below shows.
TEST(GroupFile, ALaterFormatKeepsWhatThisProgramKnows) {
  const auto read = read_text("format = 2\nname = LATER\nsparkles = 12\n");
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.group.name, "LATER");
}

// Each broken text must give exactly its one problem line and a group equal to the default one, so
// nothing read before the bad line is kept; for example "name = A" then "name = B" keeps neither
// name.
TEST(GroupFile, ABrokenFileIsSetAsideWithOneLine) {
  struct Case {
    std::string text;
    std::string problem;  // the whole line
  };
  // One character more than the 78 an NFO line may hold.
  const std::string long_line(79, 'a');
  // Line numbers count from 1, and a repeated key is reported at its second line; columns count
  // from 1 within the value, so '%' in "50% CREW" is at column 3; a byte outside ASCII is named in
  // hex; the size limit is checked before any line is read, so that message has no line number.
  const std::vector<Case> cases = {
      {"name = HELIX\n", "group.txt line 1: the first setting must be \"format = 1\""},
      {"format = one\n", "group.txt line 1: format: must be a whole number from 1"},
      {"format = 1\nname\n", "group.txt line 2: is not a setting \"key = value\""},
      {"format = 1\nname =\n", "group.txt line 2: name: is empty"},
      {"format = 1\nname = " + std::string(25, 'X') + "\n",
       "group.txt line 2: name: is 25 characters long; the NFO screen shows 24"},
      {"format = 1\nname = 50% CREW\n",
       "group.txt line 2: name: holds '%' at column 3, which the NFO screen's font cannot draw (it has letters, "
       "digits, spaces and : ; / - ( ) . , ? ! \" ' # +)"},
      {"format = 1\nname = CAF\xC3\xA9\n",
       "group.txt line 2: name: holds byte 0xC3 at column 4, which the NFO screen's font cannot draw (it has "
       "letters, digits, spaces and : ; / - ( ) . , ? ! \" ' # +)"},
      {"format = 1\nname = A\nname = B\n", "group.txt line 3: name: is given twice"},
      {"format = 1\nlettering = A\n", "group.txt line 2: lettering: is not a key of a group file"},
      {"format = 1\nfile_name = Helix\n",
       "group.txt line 2: file_name: holds 'H'; a file name safe on every system holds a-z, 0-9, - and _"},
      {"format = 1\nfile_name = con\n", "group.txt line 2: file_name: is the name of a Windows device"},
      {"format = 1\nfile_name = -x\n", "group.txt line 2: file_name: must start with a letter or a digit"},
      {"format = 1\nnfo_files = ../ZARN.NFO\n", "group.txt line 2: nfo_files: names a file starting with '.'"},
      {"format = 1\nnfo_files = A.NFO,,B.NFO\n", "group.txt line 2: nfo_files: names an empty file name"},
      {"format = 1\nnfo_files = a/b.nfo\n",
       "group.txt line 2: nfo_files: names a file with '/'; NFO file names hold letters, digits, - _ and ."},
      {"format = 1\nnfo_failed = " + long_line + "\n",
       "group.txt line 2: nfo_failed: is 79 characters long; the NFO screen shows 78"},
      {"format = 1\nobjects_x = 640\n", "group.txt line 2: objects_x: must be a whole number of pixels from 0 to 639"},
      {"format = 1\nobjects_size = 5\n", "group.txt line 2: objects_size: must be a whole number from 10 to 400"},
      {"format = 1\nobjects_turn = 1.5\n", "group.txt line 2: objects_turn: must be a whole number from 0 to 1000"},
      {"format = 1\ntop_scroll_colours = green\n",
       "group.txt line 2: top_scroll_colours: must be one colour \"#rrggbb\", or two for a gradient: \"#rrggbb #rrggbb\""},
      {"format = 1\nbottom_scroll_colours = #000000 #111111 #222222\n",
       "group.txt line 2: bottom_scroll_colours: must be one colour \"#rrggbb\", or two for a gradient: \"#rrggbb #rrggbb\""},
      {"format = 1\ntop_scroll_speed = 0\n", "group.txt line 2: top_scroll_speed: must be a whole number from 1 to 16"},
      {"format = 1\nparticles = true\n", "group.txt line 2: particles: must be yes or no"},
      {"format = 1\nmusic_credit = " + std::string(201, 'm') + "\n",
       "group.txt line 2: music_credit: is 201 bytes long; at most 200"},
      {std::string("format = 1\nname = A\0B\n", 22), "group.txt line 2: is not plain UTF-8 text"},
      {"\x89PNG\r\n\x1a\n\xff\xfe", "group.txt line 1: is not plain UTF-8 text"},
      {std::string(64 * 1024 + 1, '#'), "group.txt: is 65537 bytes long; a group file holds at most 65536"},
  };
  for (const Case& c : cases) {
    const auto read = read_text(c.text);
    EXPECT_EQ(read.problem, c.problem) << c.text.substr(0, 60);
    // The group must be the default even for a file whose format line was good.
    EXPECT_EQ(read.group, GroupFile{}) << c.text.substr(0, 60);
  }
}

// A group name becomes a file name in lower case, each run of other characters becomes one '-',
// and none is left at either end, so "(R)-(E)-(A)" gives "r-e-a"; a name with nothing left, or a
// Windows device name, gives the default "zarn", and a long name is cut to 32 characters.
TEST(GroupFile, FileNamesMadeOfNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"HELIX CREW", "helix-crew"}, {"  Razor 1911 ", "razor-1911"}, {"(R)-(E)-(A)", "r-e-a"},
      {"!!!", "zarn"},              {"CON", "zarn"},                {std::string(40, 'A'), std::string(32, 'a')},
  };
  for (const auto& [name, file_name] : cases) EXPECT_EQ(shell::file_name_of_group(name), file_name) << name;
}

}  // namespace
