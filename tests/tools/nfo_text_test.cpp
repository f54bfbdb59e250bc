// A group's NFO as it has it: a code page 437 file signed byte for byte, a UTF-8 or Windows-1252 one written
// in code page 437, and every character code page 437 lacks told at once, with where it is and what to
// write; by the kit and by zarn-tool nfo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/nfo_check.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "tools/files/file_bytes.h"
#include "tools/kit/kit_command.h"
#include "tools/nfo/nfo_command.h"
#include "tools/nfo/nfo_text.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string file_text(const fs::path& path) {
  const auto bytes = tools::read_file_bytes(path.string()).value_or(std::vector<std::uint8_t>{});
  return {bytes.begin(), bytes.end()};
}

// What a command said on stdout and stderr, and its exit code.
struct ToolRun {
  int exit = 0;
  std::string out, err;
};

ToolRun run(const tools::Command& command, std::vector<std::string> args) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  ToolRun result;
  result.exit = test_support::run_tool(command, std::move(args));
  result.err = ::testing::internal::GetCapturedStderr();
  result.out = ::testing::internal::GetCapturedStdout();
  return result;
}

// Box drawing, blocks and shades, every byte of the upper half, CR LF and bare LF line ends and a DOS
// end-of-file mark: not UTF-8, as NFO art never is.
std::string code_page_437_art() {
  std::string art = "\xC9\xCD\xCD\xBB \xDB\xDF\xDC \xB0\xB1\xB2\r\n\xBA ZARN \xBA\n";
  for (int b = 0x80; b <= 0xFF; ++b) art += static_cast<char>(b);
  return art + "\r\n\x1A";
}

TEST(NfoText, ACodePage437FileIsSignedByteForByte) {
  struct Case {
    const char* what;
    const char* encoding_line;
    std::string file;
  };
  const Case cases[] = {
      {"no encoding: not UTF-8, so code page 437", "", code_page_437_art()},
      {"encoding auto", "encoding = \"auto\"\n", code_page_437_art()},
      // Named, a file is code page 437 even where its bytes happen to be UTF-8 as well.
      {"encoding cp437, bytes that are UTF-8 too", "encoding = \"cp437\"\n", "\xE2\x95\x94 \xC3\xA9\nend\n"},
  };
  for (const Case& c : cases) {
    test_support::WorkingFolder folder;
    folder.write("art.nfo", c.file);
    folder.write("kit.toml", "[nfo]\nfile = \"art.nfo\"\n" + std::string(c.encoding_line));
    const ToolRun built = run(tools::kit::kit_command, {"build", "kit.toml", "out"});
    ASSERT_EQ(built.exit, tools::exit_ok) << c.what << ": " << built.err;
    EXPECT_NE(built.out.find("art.nfo: "), std::string::npos) << built.out;
    const std::string nfo = file_text(folder.path() / "out" / "ZARN.NFO");
    ASSERT_EQ(nfo.size(), c.file.size() + shell::nfo_trailer_size) << c.what;
    EXPECT_EQ(nfo.substr(0, c.file.size()), c.file) << c.what;
    EXPECT_EQ(shell::check_nfo_file((folder.path() / "out" / "ZARN.NFO").c_str()).verdict, shell::nfo_verdict_passed);
  }
}

TEST(NfoText, AWindows1252FileIsWrittenInCodePage437WhenTheKitSaysSo) {
  test_support::WorkingFolder folder;
  // é £ ½, ñ ° · and a bare LF: all have places in code page 437, at other bytes.
  const std::string windows = "Caf\xE9 \xA3 5 \xBD\r\nse\xF1or \xB0 \xB7\n";
  folder.write("notes.txt", windows);
  folder.write("kit.toml", std::string("[nfo]\nfile = \"notes.txt\"\nencoding = \"cp1252\"\n"));
  ASSERT_EQ(run(tools::kit::kit_command, {"build", "kit.toml", "out"}).exit, tools::exit_ok);
  const std::string nfo = file_text(folder.path() / "out" / "ZARN.NFO");
  const std::string cp437 = "Caf\x82 \x9C 5 \xAB\r\nse\xA4or \xF8 \xFA\r\n";
  EXPECT_EQ(nfo.substr(0, nfo.size() - shell::nfo_trailer_size), cp437);

  // Left to tell by itself, the same file is not UTF-8 and is taken as code page 437, which is said.
  folder.write("kit.toml", std::string("[nfo]\nfile = \"notes.txt\"\n"));
  const ToolRun taken = run(tools::kit::kit_command, {"build", "kit.toml", "as-is"});
  ASSERT_EQ(taken.exit, tools::exit_ok);
  EXPECT_NE(taken.out.find("notes.txt: not UTF-8, so code page 437 as NFO files are, taken byte for byte "
                           "(encoding = \"cp1252\" reads a Windows-1252 file)"),
            std::string::npos)
      << taken.out;
  EXPECT_EQ(file_text(folder.path() / "as-is" / "ZARN.NFO").substr(0, windows.size()), windows);
}

TEST(NfoText, EveryCharacterCodePage437LacksIsToldAtOnceWithWhereItIsAndWhatToWrite) {
  test_support::WorkingFolder folder;
  folder.write("notes.txt", std::string("GREETINGS \u2014 TO ALL\n"
                                        "640\u00D7480 \u201Cintro\u201D\n"
                                        "\u2605 and\u2026\n"
                                        "thin\u2009space \u00A0 \u2500\u2550\n"));
  folder.write("kit.toml", std::string("# the group's notes\n[nfo]\nfile = \"notes.txt\"\n"));
  const ToolRun refused = run(tools::kit::kit_command, {"build", "kit.toml", "out"});
  EXPECT_EQ(refused.exit, tools::exit_usage);
  const std::string start = "zarn-tool kit build: kit.toml line 3, nfo.file: line ";
  const std::string no_place = " has no place in code page 437, the NFO's character set";
  // The non-breaking space and the box drawing of the last line have places: they are not told.
  EXPECT_EQ(refused.err, start + "1 of the text, column 11: '\u2014' (U+2014)" + no_place + "; write - instead\n" +
                             start + "2 of the text, column 4: '\u00D7' (U+00D7)" + no_place + "; write x instead\n" +
                             start + "2 of the text, column 9: '\u201C' (U+201C)" + no_place + "; write \" instead\n" +
                             start + "2 of the text, column 15: '\u201D' (U+201D)" + no_place + "; write \" instead\n" +
                             start + "3 of the text, column 1: '\u2605' (U+2605)" + no_place + "\n" +
                             start + "3 of the text, column 6: '\u2026' (U+2026)" + no_place + "; write ... instead\n" +
                             start + "4 of the text, column 5: a space of another width (U+2009)" + no_place +
                             "; write a plain space instead\n");
  EXPECT_FALSE(fs::exists(folder.path() / "out"));
}

TEST(NfoText, ATextFullOfOneSlipStillShowsEveryOtherKindOfSlip) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "\u2014";
  text += "\u2605\u201C\u201C";
  const tools::NfoText nfo = tools::nfo_text_of_utf8(text);
  // The first 100 places in full, then the first place of each character not listed yet.
  ASSERT_EQ(nfo.problems.size(), 102u);
  EXPECT_EQ(nfo.problems[99].character, U'\u2014');
  EXPECT_EQ(nfo.problems[100].character, U'\u2605');
  EXPECT_EQ(nfo.problems[100].column, 301);
  EXPECT_EQ(nfo.problems[101].character, U'\u201C');
  EXPECT_EQ(nfo.problems[101].column, 302);
  EXPECT_EQ(nfo.problems_unlisted, 201u);
  EXPECT_TRUE(nfo.bytes.empty());
}

TEST(NfoText, EachEncodingReadsItsFile) {
  using tools::NfoEncoding;
  struct Case {
    const char* what;
    NfoEncoding encoding;
    std::string file;
    std::string bytes;    // the code page 437 text, when it is read
    std::string problem;  // the first problem in words, when it is not
  };
  const Case cases[] = {
      {"UTF-8: each line end becomes CR LF", NfoEncoding::automatic, "a\nb\r\nc", "a\r\nb\r\nc", ""},
      {"a byte order mark says UTF-8 and is dropped", NfoEncoding::automatic, "\xEF\xBB\xBF\xE2\x95\x94", "\xC9", ""},
      {"a byte order mark, then a byte that is not UTF-8", NfoEncoding::automatic, "\xEF\xBB\xBFok\n\xC9\xCD", "",
       "line 2 of the text, column 1: byte 0xC9 is not UTF-8"},
      {"code page 437 read as UTF-8", NfoEncoding::utf8, "\xE2\x95\x94 ab\xDB", "",
       "line 1 of the text, column 5: byte 0xDB is not UTF-8"},
      {"a byte Windows-1252 leaves unassigned", NfoEncoding::cp1252, "x\n\x81y", "",
       "line 2 of the text, column 1: byte 0x81 is no character of Windows-1252"},
      {"Windows-1252's typographic dash", NfoEncoding::cp1252, "a \x97 b", "",
       "line 1 of the text, column 3: '\u2014' (U+2014) has no place in code page 437, the NFO's character set; "
       "write - instead"},
      {"code page 437 named: bytes as they are", NfoEncoding::cp437, "\xE2\x95\x94\n", "\xE2\x95\x94\n", ""},
  };
  for (const Case& c : cases) {
    const tools::NfoText nfo = tools::nfo_text_of_file(bytes_of(c.file), c.encoding);
    EXPECT_EQ(std::string(nfo.bytes.begin(), nfo.bytes.end()), c.bytes) << c.what;
    const std::string problem = nfo.problems.empty() ? "" : tools::nfo_text_problem_words(nfo.problems[0], nfo.read_as);
    EXPECT_EQ(problem, c.problem) << c.what;
  }
}

TEST(NfoText, SignWritesTextBeyondAsciiInCodePage437AndKeepsTheRestAsItIs) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string file;
    int exit;
    std::string text;  // the signed file's text before its trailer; the file as it was when refused
  };
  const Case cases[] = {
      {"UTF-8 beyond ASCII", {}, "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\nZARN\n", tools::exit_ok,
       "\xC9\xCD\xBB\r\nZARN\r\n"},
      {"ASCII alone, line ends and all", {}, "plain\nnotes\n", tools::exit_ok, "plain\nnotes\n"},
      {"code page 437", {}, "\xC9\xCD\xBB\n", tools::exit_ok, "\xC9\xCD\xBB\n"},
      {"Windows-1252, named", {"--encoding", "cp1252"}, "caf\xE9\n", tools::exit_ok, "caf\x82\r\n"},
      {"UTF-8 named as code page 437", {"--encoding", "cp437"}, "caf\xC3\xA9\n", tools::exit_ok, "caf\xC3\xA9\n"},
      {"a character code page 437 lacks", {}, "a \xE2\x80\x94 b\n", tools::exit_failure, "a \xE2\x80\x94 b\n"},
  };
  for (const Case& c : cases) {
    test_support::WorkingFolder folder;
    folder.write("notes.nfo", c.file);
    std::vector<std::string> args = {"sign", "notes.nfo"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun signed_run = run(tools::nfo_command, args);
    EXPECT_EQ(signed_run.exit, c.exit) << c.what << ": " << signed_run.err;
    const std::string after = file_text(folder.path() / "notes.nfo");
    const std::size_t trailer = c.exit == tools::exit_ok ? shell::nfo_trailer_size : 0;
    ASSERT_GE(after.size(), trailer) << c.what;
    EXPECT_EQ(after.substr(0, after.size() - trailer), c.text) << c.what;
  }
}

TEST(NfoText, SignTellsEachCharacterCodePage437LacksAndCheckNotesAUtf8Nfo) {
  test_support::WorkingFolder folder;
  folder.write("notes.nfo", std::string("a \u2014 b\n\u201Cc\u201D\n"));
  const ToolRun refused = run(tools::nfo_command, {"sign", "notes.nfo"});
  EXPECT_EQ(refused.err,
            "zarn-tool nfo sign: notes.nfo line 1 of the text, column 3: '\u2014' (U+2014) has no place in code page "
            "437, the NFO's character set; write - instead\n"
            "zarn-tool nfo sign: notes.nfo line 2 of the text, column 1: '\u201C' (U+201C) has no place in code page "
            "437, the NFO's character set; write \" instead\n"
            "zarn-tool nfo sign: notes.nfo line 2 of the text, column 3: '\u201D' (U+201D) has no place in code page "
            "437, the NFO's character set; write \" instead\n");

  // Signed as it is, UTF-8 passes the check, and check says what NFO viewers will make of it.
  ASSERT_EQ(run(tools::nfo_command, {"sign", "notes.nfo", "--encoding", "cp437"}).exit, tools::exit_ok);
  const ToolRun checked = run(tools::nfo_command, {"check", "notes.nfo"});
  EXPECT_EQ(checked.exit, tools::exit_ok);
  EXPECT_NE(checked.out.find("note: notes.nfo reads as UTF-8 text, and NFO viewers show NFO files in code page 437"),
            std::string::npos)
      << checked.out;
}

}  // namespace
