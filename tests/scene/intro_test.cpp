// The intro frame: how its two scroll lines move and restart, and Escape.
#include <gtest/gtest.h>

#include <memory>

#include "base/rgb565.h"
#include "platform/headless/headless.h"
#include "scene/intro.h"
#include "shell/presentation.h"

namespace {

class IntroFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::reset();
    base::set_up_pixel_format();
    shell::set_up_blended_presentation();
    shell::reset_frame_state(state);
    shell::allocate_frame_buffer(state);
    state.run_mode = shell::run_mode_intro;
    scene::prepare_intro(*scene);
  }
  void play_frame() { scene::intro_frame(4.0f, *scene, state, script); }

  std::unique_ptr<scene::IntroScene> scene = std::make_unique<scene::IntroScene>();
  std::unique_ptr<shell::FrameState> state_owner = std::make_unique<shell::FrameState>();
  shell::FrameState& state = *state_owner;
  shell::ScriptText script;
};

TEST_F(IntroFrameTest, LinesMoveThreeAndTwoPixelsAFrameAndRestartOnceWhollyOffTheLeft) {
  scene->top_text_width = 100;
  scene->bottom_text_width = 0;  // an empty part: its pen cycles without drawing
  struct Seen {
    int frame;
    std::int32_t top, bottom;
  };
  const Seen expected[] = {
      {1, 657, 658},    // the first intro frame: both lines still right of the clip
      {9, 633, 642},    // the upper line's first glyph comes into the clip (columns 7 … 634)
      {13, 621, 634},   // and the lower line's
      {253, -99, 154},  // the upper line's last pixel is still on the screen's left edge
      {254, 660, 152},  // now it has left: back to the start
      {330, 432, 0},    // an empty line is at 0 …
      {331, 429, 660},  // … and restarts as soon as it drops below
  };
  int frame = 0;
  for (const Seen& seen : expected) {
    while (frame < seen.frame) {
      play_frame();
      ++frame;
    }
    EXPECT_EQ(scene->top_scroll_x, seen.top) << "frame " << frame;
    EXPECT_EQ(scene->bottom_scroll_x, seen.bottom) << "frame " << frame;
  }
}

TEST_F(IntroFrameTest, EscapeEndsTheIntroAfterItsFrameIsShown) {
  play_frame();
  EXPECT_EQ(state.run_mode, shell::run_mode_intro);
  shell::set_key_state(state, shell::key_escape, true);
  shell::set_key_state(state, shell::key_escape, false);  // a tap between two frames
  shell::take_key_presses(state);
  play_frame();
  EXPECT_EQ(state.run_mode, shell::run_mode_end);
  EXPECT_EQ(platform::headless::presented_count(), 2u);
}

}  // namespace

namespace {

TEST_F(IntroFrameTest, TheGroupsSpeedsMoveTheLines) {
  shell::IntroLayout layout;
  layout.top_scroll_step = 5;
  layout.bottom_scroll_step = 1;
  scene::lay_out_intro(layout, *scene);
  for (int frame = 0; frame < 10; ++frame) play_frame();
  EXPECT_EQ(scene->top_scroll_x, 610);
  EXPECT_EQ(scene->bottom_scroll_x, 650);
}

// The pair stands where the layout puts its centre on the screen, at the intro's own distance from the
// camera; without a place it stands exactly where the intro puts it.
TEST(IntroLayout, ObjectsStandWhereTheLayoutPutsThem) {
  auto scene = std::make_unique<scene::IntroScene>();
  engine3d::place_intro_camera(scene->the_camera);
  scene::lay_out_intro({}, *scene);
  const engine3d::Vector3 own = scene->objects.placement.position;
  EXPECT_EQ(own.x, -300.0f);
  EXPECT_EQ(own.y, 100.0f);
  EXPECT_EQ(own.z, -300.0f);
  EXPECT_EQ(scene->objects.placement.turn, 1.0);
  const engine3d::ScreenPoint own_point = engine3d::screen_point_of_world(scene->the_camera, own);

  struct Case {
    std::optional<int> x, y;
    double want_x, want_y;
  };
  const Case cases[] = {
      {320, 240, 320, 240}, {600, 40, 600, 40}, {0, 479, 0, 479}, {500, std::nullopt, 500, own_point.y},
      {std::nullopt, 100, own_point.x, 100},
  };
  for (const Case& c : cases) {
    shell::IntroLayout layout;
    layout.objects_x = c.x;
    layout.objects_y = c.y;
    layout.objects_size = 200;
    layout.objects_turn = 50;
    scene::lay_out_intro(layout, *scene);
    const engine3d::Vector3 position = scene->objects.placement.position;
    const engine3d::ScreenPoint point = engine3d::screen_point_of_world(scene->the_camera, position);
    EXPECT_NEAR(point.x, c.want_x, 0.5) << c.want_x << "," << c.want_y;
    EXPECT_NEAR(point.y, c.want_y, 0.5) << c.want_x << "," << c.want_y;
    const engine3d::Vector3 eye = scene->the_camera.position();
    const engine3d::Matrix4& view = scene->the_camera.view_matrix();
    EXPECT_NEAR(engine3d::transform_point(view, position - eye).z, engine3d::transform_point(view, own - eye).z, 0.01)
        << "as far from the eye along the view";
    EXPECT_EQ(scene->objects.placement.turn, 0.5);
    EXPECT_EQ(scene->objects.first.scale.m[0], 2.0f);
    EXPECT_EQ(scene->objects.second.scale.m[10], 2.0f);
  }
}

}  // namespace
