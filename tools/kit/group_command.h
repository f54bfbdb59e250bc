// zarn-tool group DIR [KEY]: the group a folder's group file names, as the intro reads it, for the
// release scripts and for people who want to see it.
#pragma once

#include "tools/cli/tool_command.h"

namespace tools {

extern const Command group_command;

}  // namespace tools
