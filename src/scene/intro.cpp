// One intro frame. The drawing order is what covers what: the logo at the bottom, the blobs on it at half
// strength, the text over them, the particles brightening what lies beneath, and the objects, depth-tested
// only against each other, over everything.
#include "scene/intro.h"

#include <cmath>

#include "base/frame_geometry.h"
#include "base/rgb565.h"
#include "scene/bitmap_font.h"
#include "scene/image_effects.h"
#include "scene/particles.h"
#include "shell/presentation.h"

namespace scene {
namespace {

// Moves a pen left and starts it again at the right once the line's last pixel has left on the left. An
// empty text has width 0, so its pen keeps cycling without drawing anything.
void advance_scroll(std::int32_t& pen, std::int32_t step, std::int32_t text_width) {
  pen -= step;
  if (pen < -text_width) pen = scroll_start_x;
}

void draw_scroll_lines(std::uint16_t* frame, IntroScene& scene, const shell::ScriptText& script) {
  const shell::IntroLayout& layout = scene.layout;
  advance_scroll(scene.top_scroll_x, layout.top_scroll_step, scene.top_text_width);
  advance_scroll(scene.bottom_scroll_x, layout.bottom_scroll_step, scene.bottom_text_width);
  const FontColours& top = layout.top_scroll_colours ? scene.top_scroll_colours : large_font_colours;
  const FontColours& bottom = layout.bottom_scroll_colours ? scene.bottom_scroll_colours : large_font_colours;
  // The line feeds a part keeps have no glyph: all lines of a part run on as one long line.
  large_font.draw_text(frame, top, base::frame_width, script.parts[0].c_str(), scene.top_scroll_x, top_scroll_y);
  large_font.draw_text(frame, bottom, base::frame_width, script.parts[1].c_str(), scene.bottom_scroll_x,
                       bottom_scroll_y);
}

// Shade k of the scroll font (0..15) runs from the gradient's first colour to its last.
void fill_scroll_colours(const shell::ScrollColours& gradient, FontColours& colours) {
  colours.fill(0);
  auto step = [](int from, int to, int k) { return from + (to - from) * k / 15; };
  for (int k = 0; k < 16; ++k) {
    colours[k] = base::pack_rgb565(step(gradient.from.r, gradient.to.r, k), step(gradient.from.g, gradient.to.g, k),
                                   step(gradient.from.b, gradient.to.b, k));
  }
}

void place_objects(const shell::IntroLayout& layout, IntroScene& scene) {
  engine3d::IntroObjects& objects = scene.objects;
  objects.placement = {};
  objects.placement.turn = layout.objects_turn / 100.0;
  if (layout.objects_x || layout.objects_y) {
    const engine3d::Vector3 own = engine3d::intro_object_position;
    const engine3d::ScreenPoint own_point = engine3d::screen_point_of_world(scene.the_camera, own);
    // A coordinate the layout leaves out keeps the intro's own, unrounded.
    const double x = layout.objects_x ? *layout.objects_x : own_point.x;
    const double y = layout.objects_y ? *layout.objects_y : own_point.y;
    objects.placement.position = engine3d::world_point_at_screen(scene.the_camera, x, y, own);
  }
  if (layout.objects_size != 100) {
    const float scale = layout.objects_size / 100.0f;
    for (engine3d::Object3D* object : {&objects.first, &objects.second}) engine3d::set_scale(*object, scale, scale, scale);
  }
}

// The emitter goes round an ellipse centred on (320, 220) once every 2π seconds.
void run_fountain(std::uint16_t* frame, float seconds, std::uint32_t elapsed_ms) {
  const double t = seconds;
  spawn_particles(static_cast<int>(std::cos(t) * 200 + 320), static_cast<int>(std::sin(t) * 100 + 220),
                  particles_per_frame);
  update_particles(frame, elapsed_ms);
}

}  // namespace

IntroScene intro_scene;

void lay_out_intro(const shell::IntroLayout& layout, IntroScene& scene) {
  scene.layout = layout;
  if (layout.top_scroll_colours) fill_scroll_colours(*layout.top_scroll_colours, scene.top_scroll_colours);
  if (layout.bottom_scroll_colours) fill_scroll_colours(*layout.bottom_scroll_colours, scene.bottom_scroll_colours);
  place_objects(layout, scene);
}

void prepare_intro(IntroScene& scene, const shell::ScriptText& script) {
  scene.top_text_width = large_font.text_width(script.parts[0].c_str());
  scene.bottom_text_width = large_font.text_width(script.parts[1].c_str());
  scene.top_scroll_x = scroll_start_x;
  scene.bottom_scroll_x = scroll_start_x;
}

void intro_frame(float seconds, IntroScene& scene, shell::FrameState& state, const shell::ScriptText& script) {
  std::uint16_t* frame = state.frame_buffer.get();
  // One reading of the clock for the whole frame: the light, the particles and the objects show the same
  // moment, however long the layers under them took to draw on a busy machine.
  const std::uint32_t ms = shell::elapsed_ms(state);
  draw_lit_logo(frame, ms);  // overwrites every pixel: the frame needs no clearing
  if (scene.layout.blobs) draw_blobs(frame, seconds);
  draw_scroll_lines(frame, scene, script);
  if (scene.layout.particles) run_fountain(frame, seconds, ms);
  engine3d::draw_intro_objects(scene.objects, frame, ms, scene.the_camera);
  // The frame that saw Escape is still shown; the frame loop ends the program on its next turn.
  if (shell::key_seen(shell::key_escape, state)) state.run_mode = shell::run_mode_end;
  shell::present_blended(frame);
}

}  // namespace scene
