// zarn-tool kit build with a kit that has mistakes: every one is told in one run, in the kit's line
// order; a slip of hand editing is told in plain words with what to write; a Windows path finds its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "tools/files/file_bytes.h"
#include "tools/kit/kit_command.h"

namespace {

// What one run of kit build gave back: its exit code and what it wrote on stderr, cut into lines.
struct Refusal {
  int exit = 0;
  std::vector<std::string> lines;  // what kit build said on stderr, a line each
};

// Builds kit.toml of the working folder into out/ and keeps what it said.
Refusal build_kit() {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Exit starts at 0 and is always set from the run; the lines stay empty when stderr had nothing.
  Refusal refusal;
  // The kit and the out folder are named relative to the working folder the test has entered, so
  // each test's WorkingFolder holds its own kit.toml and out/.
  refusal.exit = test_support::run_tool(tools::kit::kit_command, {"build", "kit.toml", "out"});
  // Both streams were captured before the run and both are read after it; stdout is read only to
  // end its capture and its text is dropped, so only stderr is judged.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();
  // Each line is the text before a '\n', so "a\nb\n" gives {"a", "b"}; text after the last '\n' is
  // not kept, so "a\nb" gives only {"a"}.
  std::size_t start = 0;
  for (std::size_t end = said.find('\n'); end != std::string::npos; start = end + 1, end = said.find('\n', start)) {
    refusal.lines.push_back(said.substr(start, end - start));
  }
  return refusal;
}

// Every line the tests expect starts with the tool, the subcommand and the kit's file name, then a
// space before what is told.
const std::string prefix = "zarn-tool kit build: kit.toml ";

// One kit holds eleven mistakes across its sections, and one run must tell each of them, in the
// order they stand in the kit.
TEST(KitProblems, AKitWithSeveralMistakesHearsOfThemAllInItsLineOrder) {
  test_support::WorkingFolder folder;
  // [layout] comes after [nfo] here, while the kit reads the group's settings first: the order told is
  // the kit's. The unknown [colors] section's own keys are not told again, and the missing model is told
  // once, not again as a model that does not load.
  folder.write("kit.toml", std::string("[group]\n"
                                       "name = \"ACME~\"\n"
                                       "window = \"yes\"\n"
                                       "[colors]\n"
                                       "logo = [\"#fff\"]\n"
                                       "[logo]\n"
                                       "letering = \"ACME\"\n"
                                       "tagline = \"AB\u4E2D\"\n"
                                       "[scroll]\n"
                                       "greetings = \"hello #1\"\n"
                                       "[music]\n"
                                       "file = \"music\\tune.xm\"\n"
                                       "[nfo]\n"
                                       "text = \"a \u2014 b \u00D7 c\"\n"
                                       "[layout]\n"
                                       "objects_size = 5\n"
                                       "[object]\n"
                                       "file = \"missing.obj\"\n"));
  const Refusal refusal = build_kit();
  // A refused kit ends with exit_usage, not exit_ok or exit_failure.
  EXPECT_EQ(refusal.exit, tools::exit_usage);
  // Only the start of each line is given, so a line may go on after it, as with a hint; in "hello
  // #1" the '#' is column 7, after "hello" and a space.
  const std::vector<std::string> starts = {
      "line 2, group.name: holds '~' at column 5, which the NFO screen's font cannot draw",
      "line 3, group.window: must be true or false, not text",
      "line 4, colors: unknown section; did you mean [colours]?",
      "line 7, logo.letering: unknown key; did you mean lettering?",
      "line 8, logo.tagline: the lettering's font has no glyph for '\u4E2D' (U+4E2D) at column 3; it has Latin letters",
      "line 10, scroll.greetings: holds '#' at column 7, which the scroll font has no glyph for; it has letters, "
      "digits, spaces and . , : ' - + * ? ! / ( )",
      "line 12, music.file: holds a tab where the kit has \\t",
      "line 14, nfo.text: line 1 of the text, column 3: '\u2014' (U+2014) has no place in code page 437",
      "line 14, nfo.text: line 1 of the text, column 7: '\u00D7' (U+00D7) has no place in code page 437",
      "line 16, layout.objects_size: must be a whole number from 10 to 400",
      "line 18, object.file: cannot read missing.obj",
  };
  // The count is asserted first so that the indexed loop below never reads past the lines; on
  // failure every line is printed.
  ASSERT_EQ(refusal.lines.size(), starts.size()) << ::testing::PrintToString(refusal.lines);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // rfind with position 0 can only match at the very start, so it returns 0 exactly when the
    // line begins with the prefix and the expected start, and npos otherwise.
    EXPECT_EQ(refusal.lines[i].rfind(prefix + starts[i], 0), 0u) << refusal.lines[i];
  }
  // A refused kit leaves no out folder behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

// Each slip is refused with exactly one line, compared in full, that says what is wrong and what
// to write instead.
TEST(KitProblems, ASlipIsToldInPlainWordsWithWhatToWrite) {
  // One kit text and the one line it must bring.
  struct Case {
    const char* kit;
    const char* said;  // the whole line after the kit's name
  };
  // Columns count from 1 across the whole line: in lettering = "ACME the quote is column 13, after
  // nine letters, a space, '=' and a space.
  const Case cases[] = {
      // Syntax: the parse stops at the slip, which is told alone, also before mistakes it did not reach.
      {"[logo]\nlettering = \"ACME\n",
       "line 2, TOML: the text opened with \" at column 13 is not closed on its line: end it with \" (a text of "
       "several lines goes between \"\"\" and \"\"\")"},
      {"[logo]\nletering = \"x\"\n[scroll]\ngreetings = 'hi\n",
       "line 4, TOML: the text opened with ' at column 13 is not closed on its line: end it with ' (a text of "
       "several lines goes between ''' and ''')"},
      {"[logo]\nlettering = ACME CREW # ours\n",
       "line 2, TOML: 'ACME CREW' is no value TOML knows: text goes in quotes, lettering = \"ACME CREW\""},
      {"[group]\nwindow = yes\n", "line 2, TOML: 'yes' is no value TOML knows: a switch is true or false"},
      {"[logo\nlettering = \"x\"\n", "line 1, TOML: the section's name is not closed: write [logo]"},
      {"[nfo screen]\n", "line 1, TOML: a section's name has no spaces: [nfo_screen]"},
      {"[music]\nfile = \"C:\\music\\new.xm\"\n",
       "line 2, TOML: \\m is no escape TOML knows: between double quotes a backslash starts one (\\t is a tab, \\n a "
       "line break); write the path with / (C:/music/new.xm) or between single quotes ('C:\\music\\new.xm')"},
      {"[logo]\nlettering = \u201CACME\u201D\n",
       "line 2, TOML: the value starts with \u201C, a typographic quote: TOML's quotes are the plain \" and ', "
       "lettering = \"ACME\""},
      {"[nfo]\ntext = '''\n  art\n",
       "line 2, TOML: the ''' opening the value of text is never closed: end the text with '''"},
      {"[logo]\n[logo]\n", "line 2, TOML: [logo] is given a second time: keep all of its keys under one [logo]"},
      {"[logo]\nlettering = \"a\"\nlettering = \"b\"\n",
       "line 3, TOML: lettering is given a second time in its section: keep one"},
      {"[layout]\nobjects_x = 12px\n",
       "line 2, TOML: '12px' is not a number: a whole number is digits alone, objects_x = 12; text goes in quotes"},
      {"[colours]\nlogo = [\"#000000\"\n  \"#ffffff\"]\n",
       "line 3, TOML: a list needs a comma between its values and ] at its end"},
      {"[layout]\ntop_scroll_colours = #4bf04b\n",
       "line 2, TOML: top_scroll_colours = has no value, since what follows # is a comment: a colour goes in quotes, "
       "\"#4bf04b\""},
      {"[logo]\nlettering = \"\xE9\"\n",
       "line 2, TOML: the kit is not UTF-8 text here: save it as UTF-8 (an editor's \"Save as\" offers the encoding)"},
      // A path that parsed, but not as the path it looks like.
      {"[music]\nfile = \"music\\tune.xm\"\n",
       "line 2, music.file: holds a tab where the kit has \\t: between double quotes a backslash starts an escape, so "
       "\"music\\tune.xm\" is not the name it looks like; write music/tune.xm, or 'music\\tune.xm' between single "
       "quotes"},
      {"[logo]\nimage = \"art\\new.png\"\n",
       "line 2, logo.image: holds a line break where the kit has \\n: between double quotes a backslash starts an "
       "escape, so \"art\\new.png\" is not the name it looks like; write art/new.png, or 'art\\new.png' between "
       "single quotes"},
      {"[object]\nfile = 'C:\\models\\knot.obj'\n",
       "line 2, object.file: C:\\models\\knot.obj is an absolute path; a kit names only files in its own folder or "
       "below it"},
      // Did you mean: a slip of spelling, of letter case, a key in another section or above them all.
      {"[colors]\nlogo = [\"#000000\", \"#ffffff\"]\n", "line 1, colors: unknown section; did you mean [colours]?"},
      {"[Logo]\n", "line 1, Logo: unknown section; did you mean [logo]?"},
      {"[logo]\nletering = \"ACME\"\n", "line 2, logo.letering: unknown key; did you mean lettering?"},
      {"[banner]\nsubtilte = \"ACME\"\n", "line 2, banner.subtilte: unknown key; did you mean subtitle?"},
      {"[group]\ngreetings = \"hi\"\n",
       "line 2, group.greetings: unknown key in [group]; greetings is a key of [scroll]"},
      {"[scroll]\nimage = \"x.png\"\n",
       "line 2, scroll.image: unknown key in [scroll]; image is a key of [logo], [banner], [credits] and [blob]"},
      {"name = \"ACME\"\n[logo]\n",
       "line 1, name: stands before any [section]; name is a key of [group]: put it under [group]"},
      {"[sound]\n",
       "line 1, sound: unknown section; a kit has [group], [nfo_screen], [layout], [logo], [banner], [credits], "
       "[blob], [colours], [scroll], [nfo], [music], [object]"},
      {"[music]\nsong = \"x.xm\"\n", "line 2, music.song: unknown key; [music] has file, credit, licence"},
      {"[nfo]\nfile = \"notes.txt\"\nencoding = \"utf8\"\n",
       "line 3, nfo.encoding: 'utf8' is no encoding the kit knows; did you mean utf-8?"},
      {"[nfo]\ntext = \"notes\"\nencoding = \"cp437\"\n",
       "line 3, nfo.encoding: says how nfo.file is written; text in the kit is UTF-8, as the whole kit is"},
      // What a slot can draw, told with the character it cannot.
      {"[scroll]\ncredits = \"hi @ all\"\n",
       "line 2, scroll.credits: holds '@' at column 4, which the scroll font has no glyph for; it has letters, "
       "digits, spaces and . , : ' - + * ? ! / ( )"},
      {"[banner]\nsubtitle = \"ACME \U0001F600\"\n",
       "line 2, banner.subtitle: the lettering's font has no glyph for '\U0001F600' (U+1F600) at column 6; it has "
       "Latin letters with their accents, Greek, Cyrillic, digits, punctuation and many symbols, but no Chinese, "
       "Japanese or Korean and no emoji"},
  };
  // Each case gets a fresh folder, so no kit or out folder carries over from the case before it.
  for (const Case& c : cases) {
    test_support::WorkingFolder folder;
    // notes.txt exists so the case that names nfo.file is refused for its encoding and not for a
    // file it cannot read.
    folder.write("notes.txt", std::string("our notes\n"));
    folder.write("kit.toml", std::string(c.kit));
    const Refusal refusal = build_kit();
    // The kit's text goes into any failure message to tell which case failed.
    EXPECT_EQ(refusal.exit, tools::exit_usage) << c.kit;
    // Comparing the whole vector checks that there is one line only and that it matches to the
    // last character; a second line fails the case.
    EXPECT_EQ(refusal.lines, std::vector<std::string>{prefix + c.said}) << c.kit;
  }
}

// A path with a backslash, written as TOML lets it stand, must reach the file in the art folder.
TEST(KitProblems, AWindowsPathNamesItsFileBetweenSingleQuotesOrWithItsBackslashesEscaped) {
  // In C++ source the first is the TOML literal 'art\notes.txt', and the second is
  // "art\\notes.txt", whose TOML escape gives one backslash: both name art\notes.txt.
  for (const char* kit : {"[nfo]\nfile = 'art\\notes.txt'\n", "[nfo]\nfile = \"art\\\\notes.txt\"\n"}) {
    test_support::WorkingFolder folder;
    std::filesystem::create_directory(folder.path() / "art");
    // "our notes" is 9 bytes and \r\n 2 more, the 11 compared below.
    folder.write("art/notes.txt", std::string("our notes\r\n"));
    folder.write("kit.toml", std::string(kit));
    const Refusal refusal = build_kit();
    // Asserted so that a refused kit stops before the NFO is read; the message shows the kit and
    // all it said.
    ASSERT_EQ(refusal.exit, tools::exit_ok) << kit << ::testing::PrintToString(refusal.lines);
    // With no [group] name in the kit, the NFO is expected in out/ as ZARN.NFO.
    const auto nfo = tools::read_file_bytes((folder.path() / "out" / "ZARN.NFO").string()).value();
    // The NFO's first 11 bytes must be the file's own text, its \r\n kept as it was.
    EXPECT_EQ(std::string(nfo.begin(), nfo.begin() + 11), "our notes\r\n") << kit;
  }
}

}  // namespace
