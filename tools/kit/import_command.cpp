// zarn-tool import image IN --as SLOT OUT.bmp, import object IN.obj OUT.3d and import music IN OUT.xm.
#include "tools/kit/import_command.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/assets/pictures.h"
#include "tools/cli/command_line.h"
#include "tools/cli/message_text.h"
#include "tools/files/file_bytes.h"
#include "tools/files/input_file.h"
#include "tools/files/output_file.h"
#include "tools/kit/imported_file.h"
#include "tools/module/module_to_xm.h"
#include "tools/cli/tool_command.h"

namespace tools {
namespace {

struct ImageRequest {
  std::string in;
  std::string slot;
  std::string out;
  bool fill = false;
  std::string anchor = "centre";
  std::string texture = "auto";
};

ImageOptions image_options(const ImageRequest& request) {
  ImageOptions options;
  options.scale = request.fill ? PictureScale::fill : PictureScale::fit;
  // The dereference relies on the --anchor check in define_image, which rejects any name
  // picture_anchor_named does not know before the request reaches this point.
  options.anchor = *picture_anchor_named(request.anchor);
  // Only the exact words "on" and "off" choose a setting; any other text, the default "auto" among
  // them, gives LogoTexture::automatic.
  options.texture = request.texture == "on" ? LogoTexture::on : request.texture == "off" ? LogoTexture::off
                                                                                          : LogoTexture::automatic;
  return options;
}

// Prints "zarn-tool import <command>: <why>" to stderr and returns exit_failure, so a caller can
// return its result directly. In object it is also called once per report line, with the result
// discarded.
int fail(const char* command, const std::string& why) {
  std::fprintf(stderr, "zarn-tool import %s: %s\n", command, why.c_str());
  return exit_failure;
}

// Where the report goes: stdout, unless the data itself goes there.
std::FILE* report_stream(const std::string& out) { return out == standard_stream_path ? stderr : stdout; }

// Reads IN, imports it into the slot's bitmap, writes OUT, then reports. Each failing step returns
// through fail with the text that step left in `failure`, so at most one error line is printed.
int image(const ImageRequest& request) {
  std::string failure;
  const auto file = read_input_file(request.in, picture_input, failure);
  if (!file) return fail("image", failure);
  // The default CreditsDesign's gold is passed as the credits strip's rule, whatever the slot.
  const auto imported = import_picture_file(*file, cut_for_message(request.in), *image_slot_named(request.slot),
                                            assets::CreditsDesign{}.gold, failure, image_options(request));
  if (!imported) return fail("image", failure);
  if (!write_file_bytes(request.out, imported->file.bytes, failure)) return fail("image", failure);
  // For a 320 by 200 result written to OUT, the second line reads "OUT: 320x200, 8 bits". When OUT
  // is the standard stream, this goes to stderr, so the bitmap's bytes stay alone on stdout.
  std::fprintf(report_stream(request.out), "%s\n%s: %dx%d, 8 bits\n", imported->summary.c_str(), request.out.c_str(),
               imported->width, imported->height);
  return exit_ok;
}

struct ObjectRequest {
  std::string in;
  std::string out;
  ObjectImportOptions options;
};

// The OBJ bytes become text for import_object_file, which fills `report` whether or not it
// succeeds.
int object(const ObjectRequest& request) {
  std::string failure;
  const auto file = read_input_file(request.in, obj_model_input, failure);
  if (!file) return fail("object", failure);
  std::vector<std::string> report;
  const auto made = import_object_file(std::string(file->begin(), file->end()), cut_for_message(request.in), report,
                                        request.options);
  if (!made) {
    // When nothing is made, every report line goes to stderr with the command's prefix. A last
    // line then says OUT was not written.
    for (const std::string& line : report) fail("object", line);
    return fail("object", request.out + " not written");
  }
  std::FILE* said = report_stream(request.out);
  // The report is printed before writing, so it still shows when the write then fails.
  for (const std::string& line : report) std::fprintf(said, "%s\n", line.c_str());
  if (!write_file_bytes(request.out, made->bytes, failure)) return fail("object", failure);
  std::fprintf(said, "%s: written\n", request.out.c_str());
  return exit_ok;
}

struct MusicRequest {
  std::string in;
  std::string out;
};

int music_module(const MusicRequest& request) {
  std::string failure;
  const auto file = read_input_file(request.in, module_input, failure);
  if (!file) return fail("music", failure);
  const tracker::ModuleImport imported = tracker::import_module(*file);
  // The refusal is prefixed with the input's shortened name, so the message says which file was
  // refused.
  if (!imported.module) return fail("music", cut_for_message(request.in) + ": " + imported.refusal);
  std::FILE* said = report_stream(request.out);
  // The summary of what was carried is printed before the write, on the same stream as the final
  // line.
  for (const std::string& line : tracker::import_summary(*imported.module)) std::fprintf(said, "%s\n", line.c_str());
  if (!write_file_bytes(request.out, imported.module->xm, failure)) return fail("music", failure);
  std::fprintf(said, "%s: written, loads as the intro loads it\n", request.out.c_str());
  return exit_ok;
}

// The request is held by a shared pointer because the options below bind to its fields, which must
// still exist when the command runs after this function returns.
void define_image(CLI::App& import, CommandRun& run) {
  CLI::App* command = import.add_subcommand(
      "image", "makes a PNG or JPEG into the 8-bit bitmap of a picture slot: logo, banner, credits or blob");
  auto request = std::make_shared<ImageRequest>();
  command->add_option("IN", request->in, "the PNG or JPEG picture")->required();
  command->add_option("--as", request->slot, "the slot: logo (logo.bmp), banner (zarn.bmp), credits (credits.bmp), blob (blob.bmp)")
      ->required()
      ->type_name("SLOT")
      ->check(CLI::IsMember({"logo", "banner", "credits", "blob"}));
  command->add_option("OUT.bmp", request->out, "the bitmap to write")->required();
  command->add_flag("--fill", request->fill,
                    "scales the picture to cover the slot and crops the rest (default: fitted whole, on black)");
  command->add_option("--anchor", request->anchor,
                      std::string("the part kept when filling: ") + picture_anchor_names + " (default centre)")
      ->type_name("WHERE")
      ->check([](const std::string& name) {
        // An empty string tells CLI11 the value is valid. Any other string is shown as the error,
        // listing the accepted anchor names.
        return picture_anchor_named(name) ? std::string() : std::string("must be ") + picture_anchor_names;
      });
  command->add_option("--texture", request->texture,
                      "the logo's fine grain, which keeps the light from showing rings on even areas: auto (for a "
                      "flat picture), on or off")
      ->type_name("auto|on|off")
      ->check(CLI::IsMember({"auto", "on", "off"}));
  run_on_request(*command, run, request, image);
}

void define_object(CLI::App& import, CommandRun& run) {
  CLI::App* command = import.add_subcommand(
      "object", "makes a Wavefront OBJ model into the intro's object file: triangulated, centred, scaled, checked");
  auto request = std::make_shared<ObjectRequest>();
  command->add_option("IN.obj", request->in, "the OBJ model")->required();
  command->add_option("OUT.3d", request->out, "the object file to write")->required();
  command->add_flag("--close-holes", request->options.close_holes,
                    "fills each hole whose outline is one simple loop with triangles");
  run_on_request(*command, run, request, object);
}

void define_music(CLI::App& import, CommandRun& run) {
  CLI::App* command = import.add_subcommand(
      "music", "makes a MOD, S3M or IT module into the XM the intro plays, with a table of what was carried; an "
      "XM passes unchanged");
  auto request = std::make_shared<MusicRequest>();
  command->add_option("IN", request->in, "the module: MOD, S3M, IT or XM")->required();
  command->add_option("OUT.xm", request->out, "the XM module to write")->required();
  run_on_request(*command, run, request, music_module);
}

void define_import(CLI::App& command, CommandRun& run) {
  // Exactly one of image, object or music must follow import. Each of them binds its own request
  // and handler.
  command.require_subcommand(1);
  define_image(command, run);
  define_object(command, run);
  define_music(command, run);
}

}  // namespace

const Command import_command = {"import", "makes a group's own picture, 3D model or module into a file the intro reads",
                                define_import};

}  // namespace tools
