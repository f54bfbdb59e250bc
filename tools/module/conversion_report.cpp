// The conversion report's grouping and its table.
#include "tools/module/conversion_report.h"

#include <algorithm>
#include <cstdio>

namespace tools::tracker {
namespace {

// Columns wider than this are not padded further: a long finding takes its own room on its line.
constexpr std::size_t widest_column = 48;

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::string cell_place(int pattern, int row, int channel) {
  return "pattern " + std::to_string(pattern) + ", row " + std::to_string(row) + ", channel " +
         std::to_string(channel + 1);
}

std::string sample_place(int sample) { return "sample " + std::to_string(sample); }
std::string instrument_place(int instrument) { return "instrument " + std::to_string(instrument); }

void ConversionReport::add(const std::string& finding, const std::string& handling, const std::string& place) {
  for (ReportLine& line : lines_) {
    if (line.finding == finding && line.handling == handling) {
      ++line.count;
      return;
    }
  }
  lines_.push_back({finding, handling, 1, place});
}

const ReportLine* ConversionReport::find(const std::string& finding) const {
  for (const ReportLine& line : lines_) {
    if (line.finding == finding) return &line;
  }
  return nullptr;
}

std::vector<std::string> ConversionReport::table() const {
  std::size_t finding_width = 7, handling_width = 10;
  for (const ReportLine& line : lines_) {
    finding_width = std::max(finding_width, std::min(line.finding.size(), widest_column));
    handling_width = std::max(handling_width, std::min(line.handling.size(), widest_column));
  }
  // What was carried as it is comes first, then what was changed or left out, each in the order found.
  std::vector<const ReportLine*> ordered;
  for (const ReportLine& line : lines_) ordered.push_back(&line);
  std::stable_partition(ordered.begin(), ordered.end(),
                        [](const ReportLine* line) { return line->handling == carried; });
  std::vector<std::string> rows;
  rows.push_back(padded("finding", finding_width) + "  " + padded("carried as", handling_width) + "  count  first at");
  for (const ReportLine* entry : ordered) {
    const ReportLine& line = *entry;
    char count[16];
    std::snprintf(count, sizeof count, "%5d", line.count);
    std::string row = padded(line.finding, finding_width) + "  " + padded(line.handling, handling_width) + "  " +
                      count + "  " + (line.first.empty() ? "-" : line.first);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace tools::tracker
