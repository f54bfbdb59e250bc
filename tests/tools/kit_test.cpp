// zarn-tool kit: the default kit builds the default set byte for byte, an invented group's kit builds a
// folder that checks, previews with its own lettering and plays its own module, and a kit with a mistake
// is refused in one line that names the key and its line.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "music/xm_writer.h"
#include "shell/frame_state.h"
#include "shell/nfo_screen.h"
#include "support/moved_object.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "support/wav_samples.h"
#include "support/xm_fixture.h"
#include "tools/files/file_bytes.h"
#include "shell/group_file.h"
#include "tools/assets/group_text.h"
#include "tools/kit/check_command.h"
#include "tools/kit/group_command.h"
#include "tools/kit/kit_template.h"
#include "tools/kit/kit_command.h"
#include "tools/capture/preview_command.h"
#include "tools/xm/xm_command.h"

namespace {

namespace fs = std::filesystem;

// ZARN_ASSET_DIR names the folder of the committed asset set: the files the new kit must build
// byte for byte, and the set the default preview runs on.
const fs::path committed = ZARN_ASSET_DIR;

// Runs zarn-tool kit with the given arguments and gives its exit code; its output is not captured
// here.
int kit(std::vector<std::string> args) { return test_support::run_tool(tools::kit::kit_command, std::move(args)); }

// The kit that new writes, built as it is, must give the committed files exactly.
TEST(Kit, TheNewKitBuildsTheDefaultSetByteForByte) {
  test_support::WorkingFolder folder;
  // new writes the kit template as kit.toml in the working folder.
  ASSERT_EQ(kit({"new", "kit.toml"}), tools::exit_ok);
  EXPECT_EQ(kit({"new", "kit.toml"}), tools::exit_failure);  // a group's kit is never written over
  // The build goes to out/, relative to the working folder.
  ASSERT_EQ(kit({"build", "kit.toml", "out"}), tools::exit_ok);
  // Counting the files checks that out/ holds neither fewer nor more than the set's 11.
  int compared = 0;
  // Each built file is matched to the committed file of the same name, so the order in which the
  // directory iterator walks doesn't matter.
  for (const auto& entry : fs::directory_iterator(folder.path() / "out")) {
    const fs::path name = entry.path().filename();
    EXPECT_TRUE(tools::read_file_bytes(entry.path().string()) == tools::read_file_bytes((committed / name).string()))
        << name << " differs from the default set";
    ++compared;
  }
  // A file missing from out/ lowers the count, and one the set doesn't have fails the compare and
  // raises it.
  EXPECT_EQ(compared, 11);
}

// The invented group's files: a cube wound as modellers wind it, a small module, an NFO with box drawing.
const char group_kit[] = R"([logo]
lettering = "VEKTOR"
tagline = "PIXEL FORGE"
[banner]
lettering = "VEKTOR"
subtitle = "- AN INVENTED GROUP -"
[credits]
text = "CODE . GFX . MUSIC   BY   VEKTOR"
[colours]
gold = ["#102030", "#3080c0", "#60d0ff"]
[scroll]
greetings = "vektor greets every group that ships an intro"
credits = "code: vektor ... music: vektor"
[nfo]
file = "vektor.nfo.txt"
[music]
file = "tune.xm"
[object]
file = "cube.obj"
)";

// Eight corners of a unit cube and six faces of four corners each, their indices counted from 1;
// the last face line is the one the hole test cuts off.
const char cube_obj[] =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// A decoded preview frame, RGB.
struct Frame {
  // Width and height in pixels; rgb holds width * height * 3 bytes, row after row.
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

// Decodes a PNG into RGB; when it cannot be loaded the Frame comes back with width and height 0
// and no bytes.
Frame frame_of(const fs::path& png) {
  Frame frame;
  int channels = 0;
  // Asking for 3 channels makes stb_image give RGB whatever the file holds; channels receives the
  // file's own count and is not used.
  stbi_uc* pixels = stbi_load(png.c_str(), &frame.width, &frame.height, &channels, 3);
  if (!pixels) return frame;
  // The byte count is built in std::size_t from the width on, so the product is not formed in int.
  frame.rgb.assign(pixels, pixels + static_cast<std::size_t>(frame.width) * frame.height * 3);
  // stb_image's buffer is copied into the vector first and then freed, so the Frame owns its
  // bytes.
  stbi_image_free(pixels);
  return frame;
}

// How many pixels of rows [top, bottom) differ between two frames.
int differing_pixels(const Frame& a, const Frame& b, int top, int bottom) {
  // Both frames must have a's width and hold rows up to bottom; bottom itself is not counted.
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < a.width; ++x) {
      // Three bytes a pixel: in a 640-wide frame the pixel at x 2, y 1 starts at (640 + 2) * 3 =
      // 1926.
      const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3;
      // The bool adds 1 for a pixel that differs in any channel, so the count is of pixels, not of
      // bytes.
      count += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    }
  }
  return count;
}

// Runs the headless preview for 5 s with a frame every half second (space at 3.5 s, as by default). The
// preview enters the assets' folder, as the intro starts in its own; paths after it are absolute.
void preview(const fs::path& assets, const fs::path& out) {
  // Frame state and the NFO screen's state are reset first, since two previews run in one test
  // process and the second must start as the first did.
  shell::reset_frame_state();
  shell::nfo_state = shell::NfoScreenState{};
  // With a frame every 25, frame n is written at n / 50 s: frame 50 at 1 s, 200 at 4 s, 225 at 4.5
  // s. A failed ASSERT here ends only this helper; the test goes on.
  ASSERT_EQ(test_support::run_tool(tools::preview_command, {"--assets", assets.string(), "--out", out.string(),
                                                            "--seconds", "5", "--every", "25"}),
            tools::exit_ok);
}

// The samples from the first one that is not silent.
std::vector<std::int16_t> from_first_sound(const std::vector<std::int16_t>& samples) {
  // When every sample is 0 the result is empty.
  const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
  // Cutting the leading silence lets two renders that start to sound at different times be
  // compared from their first sound on.
  return {first, samples.end()};
}

// A kit for a group of its own, with its own model, module and NFO, builds a folder that checks
// and that previews and plays as its own.
TEST(Kit, AnInventedGroupsKitBuildsAFolderThatChecksPreviewsAndPlaysItsModule) {
  test_support::WorkingFolder folder;
  // The kit and its files in a folder of their own: the kit names them relative to itself.
  fs::create_directories(folder.path() / "kit");
  // The kit lives in kit/, and the build is called from the working folder as kit/vektor.toml, so
  // its file names are resolved from the kit's folder, not from the working folder.
  folder.write("kit/vektor.toml", group_kit);
  folder.write("kit/cube.obj", cube_obj);
  // small_song() written out by the XM writer gives the module the kit names.
  folder.write("kit/tune.xm", music::write_xm(test_support::small_song()));
  folder.write("kit/vektor.nfo.txt", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 VEKTOR\n\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x9D notes\n");
  ASSERT_EQ(kit({"build", "kit/vektor.toml", "intro"}), tools::exit_ok);

  // Every file check of the built folder must come out as_intended; on failure the file is shown
  // with what the reader and the intro each make of it.
  for (const tools::FileCheck& check : tools::check_folder((folder.path() / "intro").string())) {
    EXPECT_EQ(check.outcome, tools::FileOutcome::as_intended) << check.file << ": " << check.reader << " / " << check.intro;
  }
  EXPECT_EQ(test_support::run_tool(tools::check_command, {(folder.path() / "intro").string()}), tools::exit_ok);

  // The module as xm render plays it.
  const fs::path tune = folder.path() / "kit" / "tune.xm", rendered_wav = folder.path() / "tune.wav";
  // One second of the module rendered on its own, to compare with what the preview plays.
  ASSERT_EQ(test_support::run_tool(tools::xm_command, {"render", tune.string(), rendered_wav.string(), "--seconds", "1"}),
            tools::exit_ok);

  // The group's folder and the committed set are previewed with the same settings, so frames of
  // the same number show the same moment.
  preview(folder.path() / "intro", folder.path() / "group");
  preview(committed, folder.path() / "default");
  // Loads the frame of the given name from the given run's folder.
  const auto frame = [&](const char* run, const char* name) { return frame_of(folder.path() / run / name); };
  // At 1 s the NFO screen: the banner differs, the screen's own text and lines below it do not.
  const Frame group_nfo = frame("group", "frame-00050.png"), default_nfo = frame("default", "frame-00050.png");
  // Width 640 also shows the PNG loaded; the differing_pixels calls take their width from this
  // frame.
  ASSERT_EQ(group_nfo.width, 640);
  // Rows 0 to 149 hold the banner, which differs in more than 5000 pixels.
  EXPECT_GT(differing_pixels(group_nfo, default_nfo, 0, 150), 5000);
  // Rows 176 to 429 must not differ at all, so the group's kit changes nothing of the NFO screen's
  // own text.
  EXPECT_EQ(differing_pixels(group_nfo, default_nfo, 176, 430), 0);
  // At 4.5 s the intro: the logo's lettering differs, and the intro moves on from 4 s.
  const Frame group_intro = frame("group", "frame-00225.png");
  // Rows 180 to 319, where the logo's lettering is, differ in more than 20000 pixels from the
  // default.
  EXPECT_GT(differing_pixels(group_intro, frame("default", "frame-00225.png"), 180, 320), 20000);
  // Within the group's own run, frames 200 and 225 differ in more than 1000 pixels, so the picture
  // is still moving after 4 s.
  EXPECT_GT(differing_pixels(group_intro, frame("group", "frame-00200.png"), 0, 480), 1000);

  // The music the preview played is the group's module, sample for sample from its first sound.
  const std::vector<std::int16_t> played = from_first_sound(test_support::wav_samples(folder.path() / "group" / "music.wav"));
  const std::vector<std::int16_t> rendered = from_first_sound(test_support::wav_samples(rendered_wav));
  // Both are asserted to hold more than 44100 samples, so the compare below stays within both
  // vectors.
  ASSERT_GT(played.size(), 44100u);
  ASSERT_GT(rendered.size(), 44100u);
  // The first 44100 samples after each one's first sound must be equal.
  EXPECT_TRUE(std::equal(rendered.begin(), rendered.begin() + 44100, played.begin()));
}

// The kit sets two of the NFO screen's lines and leaves the passed line out, gives one top scroll
// colour and two bottom ones, and turns particles off.
const char helix_kit[] = R"([group]
name = "HELIX CREW"
window = true
[nfo_screen]
missing_release = "This is not an official HELIX CREW release!"
failed_release = "This HELIX CREW release was changed by someone else!"
[layout]
objects_x = 480
objects_y = 300
objects_size = 150
top_scroll_colours = ["#2040ff"]
bottom_scroll_colours = ["#102040", "#80c0ff"]
particles = false
[music]
credit = "Emberline, by the intro's makers"
licence = "as the intro's"
)";

// The group's name goes into group.txt, and the NFO is written under that name.
TEST(Kit, AGroupsNameAndLayoutGoIntoItsGroupFileAndItsNfoUnderItsName) {
  test_support::WorkingFolder folder;
  folder.write("helix.toml", helix_kit);
  // "HELIX CREW" is expected as the NFO HELIX-CREW.NFO and the file_name helix-crew: the space
  // becomes '-', upper case for the NFO, lower case for the file name.
  ASSERT_EQ(kit({"build", "helix.toml", "intro"}), tools::exit_ok);
  const fs::path intro = folder.path() / "intro";
  EXPECT_TRUE(fs::exists(intro / "HELIX-CREW.NFO"));
  EXPECT_FALSE(fs::exists(intro / "ZARN.NFO"));

  // An empty problem means the group file was read with no complaint.
  const shell::GroupFileRead read = shell::read_group_file((intro / "group.txt").c_str());
  ASSERT_EQ(read.problem, "");
  const shell::GroupFile& group = read.group;
  EXPECT_EQ(group.name, "HELIX CREW");
  EXPECT_EQ(group.file_name, "helix-crew");
  // The group's own NFO comes first, then three other NFO names.
  EXPECT_EQ(group.nfo_files, (std::vector<std::string>{"HELIX-CREW.NFO", "ZARN.NFO", "ZARNVEKO.NFO", "ZARNQIX.NFO"}));
  EXPECT_TRUE(group.start_in_window);
  EXPECT_EQ(group.nfo_screen_line(shell::NfoScreenLine::failed_release),
            "This HELIX CREW release was changed by someone else!");
  // The kit gave no passed line, so the expected text is the default with the group's name in it.
  EXPECT_EQ(group.nfo_screen_line(shell::NfoScreenLine::passed_release), "This release is an official HELIX CREW release!");
  EXPECT_EQ(group.layout.objects_x, 480);
  EXPECT_EQ(group.layout.objects_y, 300);
  EXPECT_EQ(group.layout.objects_size, 150);
  // A single colour is expected as the second of a pair whose first is black; two colours, as
  // below, keep their order. "#2040ff" gives 0x20, 0x40, 0xff.
  EXPECT_EQ(group.layout.top_scroll_colours, (shell::ScrollColours{{0, 0, 0}, {0x20, 0x40, 0xff}}));
  EXPECT_EQ(group.layout.bottom_scroll_colours, (shell::ScrollColours{{0x10, 0x20, 0x40}, {0x80, 0xc0, 0xff}}));
  EXPECT_FALSE(group.layout.particles);
  // blobs is not in the kit and is expected on.
  EXPECT_TRUE(group.layout.blobs);
  EXPECT_EQ(group.music_credit, "Emberline, by the intro's makers");

  // The folder checks: the group's NFO is found under its name, the intro says the group's words.
  for (const tools::FileCheck& check : tools::check_folder(intro.string())) {
    EXPECT_EQ(check.outcome, tools::FileOutcome::as_intended) << check.file << ": " << check.reader << " / " << check.intro;
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(test_support::run_tool(tools::check_command, {intro.string()}), tools::exit_ok);
  const std::string checked = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(checked.find("HELIX-CREW.NFO"), std::string::npos) << checked;
  EXPECT_NE(checked.find("window title  [-HELIX CREW-]"), std::string::npos) << checked;
  EXPECT_NE(checked.find("This release is an official HELIX CREW release!"), std::string::npos) << checked;
  EXPECT_NE(checked.find("objects centred at x 480, y 300, objects at 150 % size"), std::string::npos) << checked;

  // What the release scripts read.
  ::testing::internal::CaptureStdout();
  // The group command prints the asked field and a newline, and nothing else.
  EXPECT_EQ(test_support::run_tool(tools::group_command, {intro.string(), "file_name"}), tools::exit_ok);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "helix-crew\n");
}

// A model as exported, with a side missing: built with a warning, or closed when the kit asks.
TEST(Kit, AModelWithAHoleBuildsWithAWarningOrClosedWhenTheKitSaysSo) {
  // Everything before the last "f " line, so the face 4 1 5 8 is gone: five faces are left around
  // a hole whose rim is 4 edges, which 2 triangles close.
  const std::string open_box = std::string(cube_obj).substr(0, std::string(cube_obj).rfind("f "));
  // Built once with close_holes false and once with it true.
  for (const bool close : {false, true}) {
    test_support::WorkingFolder folder;
    folder.write("box.obj", open_box);
    folder.write("kit.toml", std::string("[object]\nfile = \"box.obj\"\nclose_holes = ") + (close ? "true" : "false") + "\n");
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(kit({"build", "kit.toml", "intro"}), tools::exit_ok) << close;
    const std::string said = ::testing::internal::GetCapturedStdout();
    // The bool compares say the warning comes only when holes are left open.
    EXPECT_EQ(said.find("warning: the mesh is open: 4 edges belong to one face only") != std::string::npos, !close) << said;
    // The closing is told only when close_holes is true.
    EXPECT_EQ(said.find("1 hole closed with 2 triangles") != std::string::npos, close) << said;
    for (const tools::FileCheck& check : tools::check_folder((folder.path() / "intro").string())) {
      // The model is checked as 3d-obj.3d; only that file warns, and only when the hole was left
      // open.
      const bool warned = check.file == "3d-obj.3d" && !close;
      EXPECT_EQ(check.outcome, warned ? tools::FileOutcome::warns : tools::FileOutcome::as_intended) << check.file;
    }
  }
}

// A group file written from a GroupFile and read back gives the same GroupFile.
TEST(Kit, TheGroupFileItWritesReadsBackAsTheGroup) {
  shell::GroupFile group;
  group.name = "HELIX CREW";
  group.file_name = "hlx";
  group.nfo_files = {"HLX.NFO", "ZARN.NFO"};
  // nfo_screen_lines is indexed by the line's enum value, cast to a size_t.
  group.nfo_screen_lines[static_cast<std::size_t>(shell::NfoScreenLine::checking)] = "Looking for the NFO...";
  // An empty line is set too, and it must also come back empty.
  group.nfo_screen_lines[static_cast<std::size_t>(shell::NfoScreenLine::failed_key)] = "";
  // The layout is given by position, in the order of its declaration; the first ScrollColours has
  // an empty first colour.
  group.layout = {7, 9, 400, 0, shell::ScrollColours{{}, {1, 2, 3}}, shell::ScrollColours{{4, 5, 6}, {7, 8, 9}}, 16, 1,
                  false, false};
  group.start_in_window = true;
  // A non-ASCII sign and a '#' in the credit must both come back as written.
  group.music_credit = "Tune \u00a9 Someone, #1";
  group.music_licence = "CC BY 4.0";
  // Written to text, then read from its bytes as the intro reads a group file.
  const std::string text = tools::assets::group_file_text(group);
  const shell::GroupFileRead read =
      shell::read_group_bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(read.problem, "") << text;
  // The whole group is compared with ==, and the text is printed on failure.
  EXPECT_TRUE(read.group == group) << text;
  // Only what differs is written: a group of one name has a file of the format line and the name.
  shell::GroupFile named;
  named.name = "ACME";
  named.file_name = "acme";
  const std::string short_text = tools::assets::group_file_text(named);
  EXPECT_EQ(short_text.substr(short_text.find("format")), "format = 1\nname = ACME\n");
}

// Each mistake is refused with one line that starts with the line number and the key.
TEST(Kit, AMistakeIsOneLineNamingTheKeyAndItsLine) {
  struct Case {
    const char* kit;
    const char* said;  // the start of what follows the kit's name
  };
  const Case cases[] = {
      {"[logo]\nleterring = \"ACME\"\n", "line 2, logo.leterring: unknown key"},
      {"# sound\n[sound]\nfile = \"x.xm\"\n", "line 2, sound: unknown section"},
      {"[colours]\nscroll_font_top = \"bright\"\n", "line 2, colours.scroll_font_top: must be a whole number"},
      {"[colours]\nscroll_font_top = 16\n", "line 2, colours.scroll_font_top: must be from 1 to 15"},
      {"[colours]\ngold = [\"#102030\",\n  \"#12345\"]\n", "line 3, colours.gold: each colour"},
      {"[colours]\nlogo = [\"#ffffff\", \"#000000\"]\n", "line 2, colours.logo: each colour must be at least as bright"},
      {"[music]\n\nfile = \"missing.xm\"\n", "line 3, music.file: cannot read"},
      {"[music]\nfile = \"junk.xm\"\n", "line 2, music.file: not a module this import reads"},
      {"[object]\nfile = \"flat.obj\"\n", "line 2, object.file: flat.obj:4: the face has no area"},
      {"[object]\nfile = \"model.stl\"\n", "line 2, object.file: must name"},
      {"[object]\nfile = \"huge.3d\"\n", "line 2, object.file: huge.3d: the intro shows nothing of it: too large"},
      {"[logo]\nlettering = \"ACME\"\nimage = \"logo.png\"\n", "line 3, logo.image: given with logo.lettering"},
      {"[logo]\nimage = \"junk.xm\"\n", "line 2, logo.image: junk.xm is not a PNG or JPEG"},
      {"[banner]\nlettering = \"ACME ACME ACME ACME ACME ACME ACME\"\n", "line 2, banner.lettering: 'ACME"},
      {"[scroll]\ngreetings = \"hello #1\"\n", "line 2, scroll.greetings: holds '#'"},
      {"[scroll]\ncredits = \"see ENDPART\"\n", "line 2, scroll.credits: holds the script's marker"},
      {"[nfo]\ntext = '''\nfine\nstar \xE2\x98\x85\n'''\n", "line 2, nfo.text: line 2 of the text, column 6"},
      {"[nfo]\ntext = \"a\"\nfile = \"b.txt\"\n", "line 3, nfo.file: given with nfo.text"},
      {"logo = 3\n", "line 1, logo: must be a table"},
      {"[logo]\nplacement = \"fill\"\n", "line 2, logo.placement: says how logo.image takes its slot, and there is no"},
      {"[credits]\nimage = \"junk.xm\"\nplacement = \"stretch\"\n", "line 3, credits.placement: must be \"fit\""},
      {"[banner]\nimage = \"junk.xm\"\nanchor = \"middle\"\n", "line 3, banner.anchor: must be centre, top"},
      {"[logo]\ntexture = true\n", "line 2, logo.texture: must be text in quotes"},
      {"[group]\nname = \"ACME~\"\n", "line 2, group.name: holds '~' at column 5, which the NFO screen's font"},
      {"[group]\nname = \"THE VERY LONG NAME OF A GROUP\"\n", "line 2, group.name: is 29 characters long"},
      {"[group]\nname = \"HELIX CREW\"\n", "line 2, group.name: makes the NFO screen's line \"This release is NOT"},
      {"[group]\nname = \" ACME\"\n", "line 2, group.name: starts or ends with a space"},
      {"[group]\nfile_name = \"con\"\n", "line 2, group.file_name: is the name of a Windows device"},
      {"[group]\nwindow = \"yes\"\n", "line 2, group.window: must be true or false, not text"},
      {"[nfo_screen]\npassed = \"Passed \u00e9\"\n", "line 2, nfo_screen.passed: holds byte 0xC3"},
      {"[layout]\nobjects_size = 5\n", "line 2, layout.objects_size: must be a whole number from 10 to 400"},
      {"[layout]\nobjects_x = 640\n", "line 2, layout.objects_x: must be a whole number of pixels from 0 to 639"},
      {"[layout]\ntop_scroll_colours = [\"#000000\", \"#111111\", \"#ffffff\"]\n",
       "line 2, layout.top_scroll_colours: needs one colour, or two"},
      {"[layout]\nbottom_scroll_colours = [\"green\"]\n", "line 2, layout.bottom_scroll_colours: each colour"},
      {"[layout]\nparticles = 0\n", "line 2, layout.particles: must be true or false"},
      {"[music]\ncredit = \"Tune by\\nSomeone\"\n", "line 2, music.credit: is not one line"},
      {"[logo\n", "line 1, TOML:"},
  };
  // The committed model is read to make huge.3d from it, which the build must refuse as too large.
  const auto knot_bytes = tools::read_file_bytes(std::string(ZARN_ASSET_DIR) + "/3d-obj.3d").value();
  const std::string knot(knot_bytes.begin(), knot_bytes.end());
  // Each case gets a fresh folder holding every file some case names.
  for (const Case& c : cases) {
    test_support::WorkingFolder folder;
    folder.write("junk.xm", std::string("not a module at all"));
    folder.write("flat.obj", std::string("v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n"));
    folder.write("huge.3d", test_support::moved_object_text(knot, 10));
    folder.write("kit.toml", std::string(c.kit));
    ::testing::internal::CaptureStderr();
    // Stderr was captured just before the build, so only the build's words are judged.
    EXPECT_EQ(kit({"build", "kit.toml", "out"}), tools::exit_usage) << c.kit;
    const std::string said = ::testing::internal::GetCapturedStderr();
    // rfind from position 0 matches only at the start, so what is told must begin with the
    // expected words.
    EXPECT_EQ(said.rfind(std::string("zarn-tool kit build: kit.toml ") + c.said, 0), 0u) << said;
    // Exactly one '\n' means one line is told.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // A refused kit leaves no out folder.
    EXPECT_FALSE(fs::exists(folder.path() / "out")) << c.kit;
  }
}

}  // namespace
