// The intro's pair of objects.
#include "engine3d/intro_objects.h"

#include <cmath>

#include "engine3d/3dengine.h"

namespace engine3d {
namespace {

// One radian of light turn per 1500 ms.
constexpr double radians_per_ms = 0.0006666666666666666;
// The light's vector circles the z axis at radius 50, while its z stays at -60.
constexpr float light_radius = 50.0f;
constexpr float light_depth = -60.0f;
// Rotation angle per unit of the light's x and y: the angles are sin θ and cos θ.
constexpr float angle_per_light_unit = 0.02f;

}  // namespace

// The loop returns at the first failure, so the second object is never tried after the first
// fails; texture trouble never ends it.
base::LoadResult load_intro_objects(IntroObjects& objects, const char* object_path, const char* texture_path) {
  for (Object3D* object : {&objects.first, &objects.second}) {
    base::LoadResult result = load_object(object_path, *object);
    if (!result.loaded()) return result;
    if (texture_path) load_object_shades(*object, texture_path);
  }
  return base::LoadResult::success();
}

void place_intro_camera(Camera& camera) {
  camera.set_position(0, 0, 50);
  camera.set_target(0, 0, 0);
  camera.set_roll(10);
  camera.set_focal_length(256);
}

ScreenPoint screen_point_of_world(Camera& camera, Vector3 world_point) {
  return screen_point_of(transform_point(camera.view_matrix(), world_point - camera.position()), camera.frustum());
}

Vector3 world_point_at_screen(Camera& camera, double x, double y, Vector3 like) {
  const Frustum& frustum = camera.frustum();
  const float depth = transform_point(camera.view_matrix(), like - camera.position()).z;
  // This inverts the projection: at depth 100 with focal length 256, a point 64 pixels right of
  // the centre lies 25 units right in camera space.
  const Vector3 camera_point{static_cast<float>((x - frustum.half_width) * depth / frustum.focal_length),
                             static_cast<float>((y - frustum.half_height) * depth / frustum.focal_length), depth};
  // The inverse view rotation takes the point back to world space, and adding the eye position
  // undoes the subtraction in screen_point_of_world.
  return transform_point(invert_similarity(camera.view_matrix()), camera_point) + camera.position();
}

void pose_intro_objects(IntroObjects& objects, std::uint32_t elapsed_ms) {
  // At 1500 ms with turn 1, θ is 1 rad, so the light is about (42.1, 27.0, -60). Then a ≈ 0.841 =
  // sin θ and b ≈ 0.540 = cos θ, because 0.02 × 50 = 1.
  const auto theta = static_cast<float>(elapsed_ms * radians_per_ms * objects.placement.turn);
  Vector3& light = objects.light_direction;
  light = {std::sin(theta) * light_radius, std::cos(theta) * light_radius, light_depth};
  const float a = angle_per_light_unit * light.x;
  const float b = angle_per_light_unit * light.y;
  set_rotation(objects.first, a, b, b);
  // The second copy turns by the negated angles, mirroring the first.
  set_rotation(objects.second, -a, -b, -b);
  const Vector3 position = objects.placement.position;
  for (Object3D* object : {&objects.first, &objects.second}) set_translation(*object, position.x, position.y, position.z);
  // Normalizing comes after a and b are taken from the unscaled vector, whose length is about 78;
  // doing it earlier would shrink both angles by that factor.
  light = normalize(light);
}

void draw_intro_objects(IntroObjects& objects, std::uint16_t* frame, std::uint32_t elapsed_ms, Camera& camera,
                        DepthBuffer& depth) {
  pose_intro_objects(objects, elapsed_ms);
  // One clear serves both objects, so the second is depth-tested against the first wherever the
  // copies overlap.
  clear_drawn_depth(depth);
  draw_object(objects.first, frame, camera, objects.light_direction, depth);
  draw_object(objects.second, frame, camera, objects.light_direction, depth);
}

}  // namespace engine3d
