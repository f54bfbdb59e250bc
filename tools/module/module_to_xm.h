// A tracker module of any format the groups write (MOD, S3M, IT, XM) as the XM the intro plays: the
// format is told by its signature, read, converted, written with the project's XM writer and loaded
// back with the intro's own loader before anyone is told it worked. An XM is passed through unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/module/conversion_report.h"

namespace tools::tracker {

struct ImportedModule {
  std::string format;            // "MOD (M.K., 4 channels)", "S3M", "IT", "XM"
  std::vector<std::uint8_t> xm;  // the XM file's bytes
  ConversionReport report;       // empty for an XM passed through
};

struct ModuleImport {
  std::optional<ImportedModule> module;
  std::string refusal;  // one line, when there is no module
};

// The module in `bytes` as an XM the intro's loader takes, or the reason it cannot play.
ModuleImport import_module(std::span<const std::uint8_t> bytes);

// The lines a person reads: the format, then the report's table, or that everything was carried.
std::vector<std::string> import_summary(const ImportedModule& module);

}  // namespace tools::tracker
