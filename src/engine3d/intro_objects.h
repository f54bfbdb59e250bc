// The intro's two objects: how start-up loads them and places the camera, and how every intro frame
// lights, poses and draws them.
#pragma once

#include <cstdint>

#include "base/load_result.h"
#include "engine3d/3dengine.h"
#include "engine3d/camera.h"
#include "engine3d/object3d.h"
#include "engine3d/object_loader.h"
#include "engine3d/object_texture.h"
#include "engine3d/rasterizer.h"
#include "engine3d/vector_math.h"

namespace engine3d {

// Where both objects stand, unless a group places them elsewhere.
inline constexpr Vector3 intro_object_position{-300, 100, -300};

// Where the pair stands and how fast it turns: the light and the objects' angles follow elapsed time
// times `turn` (1: the intro's own speed, 0: still).
struct ObjectPlacement {
  Vector3 position = intro_object_position;
  double turn = 1.0;
};

// Two independent copies of one object file, drawn at the same place with opposite rotations, and the
// light they are drawn with.
struct IntroObjects {
  Object3D first;
  Object3D second;
  ObjectPlacement placement;
  // World-space direction the light travels in, unit length once posed.
  Vector3 light_direction;
};

// Loads both objects from `object_path` and gives both the texture at `texture_path` (none: nullptr). A
// texture that cannot be used leaves the fallback grey and is not a failure; the result is the object
// file's, and on failure start-up shows object_failure_message(result) with object_message_caption.
base::LoadResult load_intro_objects(IntroObjects& objects, const char* object_path = object_file_name,
                                    const char* texture_path = object_texture_file_name);

// At (0, 0, 50) looking at the origin, rolled by 10 degrees, focal length 256.
void place_intro_camera(Camera& camera);

// Where a world point appears on the screen through the camera, in pixels.
ScreenPoint screen_point_of_world(Camera& camera, Vector3 world_point);

// The world point that appears at the screen point (x, y) pixels, as far from the camera's eye along its
// view as `like` is: a pair moved there keeps its size on the screen.
Vector3 world_point_at_screen(Camera& camera, double x, double y, Vector3 like);

// The light turns about the z axis once every 1500·2π ms (at the placement's own speed), and the objects'
// rotation angles follow it.
// Sets the light direction (normalized) and both poses for `elapsed_ms` since the frame thread started.
void pose_intro_objects(IntroObjects& objects, std::uint32_t elapsed_ms);

// The intro frame's 3D step: pose, clear the depth buffer, draw the first object and then the second
// through `camera` into the 640x480 frame.
void draw_intro_objects(IntroObjects& objects, std::uint16_t* frame, std::uint32_t elapsed_ms, Camera& camera,
                        DepthBuffer& depth = depth_buffer);

}  // namespace engine3d
