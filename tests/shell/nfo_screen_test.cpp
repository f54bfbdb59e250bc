// The NFO screen on the headless platform: when the verdict shows and which key it listens to.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "shell/frame_state.h"
#include "shell/nfo_check.h"
#include "shell/nfo_screen.h"
#include "shell/startup.h"
#include "support/bmp_builder.h"
#include "support/temp_dir.h"
#include "support/torus_mesh.h"

namespace {

constexpr std::uint32_t frame_step_ms = 100;

class NfoScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::reset();
    shell::reset_frame_state();
    shell::nfo_state = shell::NfoScreenState{};
    folder.write("zarn.dat", "ZARNSTART\na\nENDPART\nb\nZARNEND\n");
    folder.write("3d-obj.3d", test_support::torus_object_text(40, 15, 8, 6));
  }
  void write_nfo(bool passing) {
    const std::string text = "ZARN release info\r\n";
    auto nfo = shell::sign_nfo({text.begin(), text.end()});
    if (!passing) nfo[0] = 'z';
    folder.write("ZARN.NFO", nfo);
  }
  // Runs 60 frames, 100 ms apart, and returns the mode after each.
  std::vector<std::int32_t> run_frames() {
    std::vector<std::int32_t> modes;
    platform::headless::set_frame_step_ms(frame_step_ms);
    platform::headless::set_present_hook([&](const std::uint16_t*, std::uint64_t number) {
      modes.push_back(shell::frame_state.run_mode);
      return number + 1 < 60;
    });
    shell::run_program();
    return modes;
  }
  // Index of the first frame after which the mode was `mode`, or -1.
  static int first_frame_in(const std::vector<std::int32_t>& modes, std::int32_t mode) {
    const auto at = std::find(modes.begin(), modes.end(), mode);
    return at == modes.end() ? -1 : static_cast<int>(at - modes.begin());
  }
  test_support::WorkingFolder folder;
};

TEST_F(NfoScreenTest, KeysCountOnlyAfterThreeSecondsAndOnlyTheVerdictsKey) {
  struct Case {
    const char* what;
    int nfo;  // 0 none, 1 passing, 2 failing
    std::uint8_t key;
    std::int32_t mode_after;
    int first_frame;  // -1: the mode never changes
  };
  // Frame k is drawn at k * 100 ms; the verdict shows once more than 3000 ms have passed: frame 31.
  const Case cases[] = {
      {"space held from the start under a passing check", 1, shell::key_space, shell::run_mode_intro, 31},
      {"Escape under a passing check does nothing", 1, shell::key_escape, shell::run_mode_end, -1},
      {"Escape without an NFO file ends", 0, shell::key_escape, shell::run_mode_end, 31},
      {"space without an NFO file does nothing", 0, shell::key_space, shell::run_mode_intro, -1},
      {"Escape under a failed check ends", 2, shell::key_escape, shell::run_mode_end, 31},
      {"space under a failed check does nothing", 2, shell::key_space, shell::run_mode_intro, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    std::filesystem::remove("ZARN.NFO");
    if (c.nfo != 0) write_nfo(c.nfo == 1);
    platform::headless::script_key(0, c.key, true);
    const auto modes = run_frames();
    EXPECT_EQ(first_frame_in(modes, c.mode_after), c.first_frame) << c.what;
    EXPECT_EQ(shell::nfo_state.verdict, c.nfo) << c.what;
  }
}

// A tap is a key that goes down and up between two frames: the window saw it, no frame saw it held.
TEST_F(NfoScreenTest, TapBetweenFramesCountsOnceInTheNextFrame) {
  struct Case {
    const char* what;
    std::uint32_t tap_ms;
    int first_intro_frame;  // -1: the intro never starts
  };
  // Frame k is drawn at k * 100 ms; its present moves the clock on and delivers the keys due by then.
  const Case cases[] = {
      {"a tap under the verdict goes on", 3550, 36},
      {"a tap before the verdict is seen by one frame and forgotten", 1050, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    write_nfo(true);
    platform::headless::script_key(c.tap_ms, shell::key_space, true);
    platform::headless::script_key(c.tap_ms, shell::key_space, false);
    EXPECT_EQ(first_frame_in(run_frames(), shell::run_mode_intro), c.first_intro_frame) << c.what;
  }
}

TEST_F(NfoScreenTest, CheckRunsOnceInTheFirstFrame) {
  write_nfo(true);
  platform::headless::set_present_hook([&](const std::uint16_t*, std::uint64_t number) {
    if (number == 0) {
      EXPECT_FALSE(shell::nfo_state.check_pending);
      std::filesystem::remove("ZARN.NFO");  // removing the file later changes nothing
    }
    return number < 40;
  });
  platform::headless::set_frame_step_ms(frame_step_ms);
  shell::run_program();
  EXPECT_EQ(shell::nfo_state.verdict, shell::nfo_verdict_passed);
}

// The group's NFO under its own name, in whatever letter case the group saved it, and the group's
// lines on the screen.
TEST_F(NfoScreenTest, TheGroupsNfoIsFoundInAnyCaseAndItsLinesShow) {
  folder.write("group.txt", "format = 1\nname = HLX\nnfo_files = HLX.NFO, ZARN.NFO\n");
  const std::string text = "HLX release info\r\n";
  folder.write("hlx.nfo", shell::sign_nfo({text.begin(), text.end()}));
  write_nfo(false);  // ZARN's own, failing, comes second and is never looked at
  platform::headless::set_frame_step_ms(frame_step_ms);
  platform::headless::set_present_hook([](const std::uint16_t*, std::uint64_t number) { return number < 40; });
  shell::run_program();
  EXPECT_EQ(shell::nfo_state.verdict, shell::nfo_verdict_passed);
  EXPECT_EQ(shell::check_nfo_files().file, "hlx.nfo");
  EXPECT_EQ(shell::verdict_text(shell::nfo_verdict_passed).release, "This release is an official HLX release!");
}

// The NFO screen's glyph sheet (40 cells of 8x14 a row, two rows), each cell its own pattern of the
// font's 15 colours, so that different texts draw different pixels.
std::vector<std::uint8_t> patterned_small_font_sheet() {
  constexpr int width = 320, height = 28;
  std::vector<std::uint8_t> rows(width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows[y * width + x] = static_cast<std::uint8_t>((x * 7 + y * 3 + x / 8 * 5 + y / 14) % 15 + 1);
  }
  return test_support::build_bmp({.width = width, .height = -height}, std::vector<std::uint8_t>(1024, 0), rows);
}

// The rows of the text under the banner in the frame drawn at 3.5 s, with the verdict showing.
std::vector<std::uint16_t> text_rows_with_verdict(const test_support::WorkingFolder& folder) {
  folder.write("chars2.bmp", patterned_small_font_sheet());
  std::vector<std::uint16_t> rows;
  platform::headless::set_frame_step_ms(frame_step_ms);
  platform::headless::set_present_hook([&](const std::uint16_t* pixels, std::uint64_t number) {
    if (number == 35) rows.assign(pixels + 176 * 640, pixels + 266 * 640);
    return number < 35;
  });
  shell::run_program();
  return rows;
}

TEST_F(NfoScreenTest, TheGroupsNameIsDrawnWhereZarnsWas) {
  // Three folders without an NFO: ZARN's own, a group's name, and the same lines given in full.
  const auto own = text_rows_with_verdict(folder);
  SetUp();
  folder.write("group.txt", "format = 1\nname = HELIX\n");
  const auto named = text_rows_with_verdict(folder);
  SetUp();
  folder.write("group.txt",
               "format = 1\nnfo_checking = Checking HELIX NFO...\nnfo_missing = Unable to locate any HELIX NFO file!\n"
               "nfo_missing_release = This release is NOT an official HELIX release or was modified by 3rd party!\n");
  const auto in_full = text_rows_with_verdict(folder);
  ASSERT_EQ(own.size(), 90u * 640);
  EXPECT_NE(named, own);
  EXPECT_EQ(named, in_full);
}

TEST(VerdictText, LinesOfEachVerdict) {
  const shell::GroupFile own;
  EXPECT_EQ(shell::verdict_text(shell::nfo_verdict_missing, own).verdict, "Unable to locate any ZARN NFO file!");
  EXPECT_EQ(shell::verdict_text(shell::nfo_verdict_passed, own).release, "This release is an official ZARN release!");
  EXPECT_EQ(shell::verdict_text(shell::nfo_verdict_passed, own).key_hint, "Press -SPACE- to continue!");
  EXPECT_EQ(shell::verdict_text(shell::nfo_verdict_failed, own).verdict, "CRC Check failed!");
  EXPECT_EQ(shell::verdict_text(shell::nfo_verdict_failed, own).key_hint, "Press -ESCAPE- to continue!");
  EXPECT_EQ(shell::verdict_text(shell::nfo_verdict_missing, own).key_hint, "Press -ESCAPE- to exit!");
}

}  // namespace
