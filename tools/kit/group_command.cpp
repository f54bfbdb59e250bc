// Saying what a folder's group file makes of the intro's name, one key a line or one key alone.
#include "tools/kit/group_command.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/group_file.h"
#include "tools/cli/command_line.h"
#include "tools/cli/message_text.h"

namespace tools {
namespace {

struct GroupRequest {
  std::string dir;
  std::string key;  // empty: every key
};

struct GroupValue {
  const char* key;
  std::string (*of)(const shell::GroupFile&);
};

// What the scripts ask for: the names the downloads carry and the lines their README.txt says.
const std::array<GroupValue, 7> group_values = {{
    {"name", [](const shell::GroupFile& g) { return g.name; }},
    {"file_name", [](const shell::GroupFile& g) { return g.file_name; }},
    {"window_title", [](const shell::GroupFile& g) { return g.window_title(); }},
    {"nfo_files", [](const shell::GroupFile& g) { return joined(g.nfo_files); }},
    {"window", [](const shell::GroupFile& g) { return std::string(g.start_in_window ? "yes" : "no"); }},
    {"music_credit", [](const shell::GroupFile& g) { return g.music_credit.value_or(""); }},
    {"music_licence", [](const shell::GroupFile& g) { return g.music_licence.value_or(""); }},
}};

int group(const GroupRequest& request) {
  std::error_code error;
  if (!std::filesystem::is_directory(request.dir, error)) {
    std::fprintf(stderr, "zarn-tool group: %s is not a folder\n", request.dir.c_str());
    return exit_failure;
  }
  const std::string path = (std::filesystem::path(request.dir) / shell::group_file_name).string();
  const shell::GroupFileRead read = shell::read_group_file(path.c_str());
  // The intro would play under its own name; a download named after ZARN is not what the group meant.
  if (!read.problem.empty()) {
    std::fprintf(stderr, "zarn-tool group: %s\n", read.problem.c_str());
    return exit_failure;
  }
  for (const GroupValue& value : group_values) {
    if (request.key.empty()) {
      std::printf("%s = %s\n", value.key, value.of(read.group).c_str());
    } else if (request.key == value.key) {
      std::printf("%s\n", value.of(read.group).c_str());
    }
  }
  return exit_ok;
}

void define_group(CLI::App& command, CommandRun& run) {
  auto request = std::make_shared<GroupRequest>();
  std::vector<std::string> keys;
  for (const GroupValue& value : group_values) keys.push_back(value.key);
  command.add_option("DIR", request->dir, "the folder whose group.txt to read (none there: the intro's own)")
      ->required();
  command.add_option("KEY", request->key, "print only this value")->check(CLI::IsMember(keys));
  run_on_request(command, run, request, group);
}

}  // namespace

const Command group_command = {"group", "says the name, file name and NFO files a folder's group.txt gives the intro",
                               define_group};

}  // namespace tools
