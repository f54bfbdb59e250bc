// What an import carried into the XM and what it could not, as one table a group reads: each kind of
// finding once, with how often it came and where first, so that a song that uses one effect a thousand
// times still fits on a screen.
#pragma once

#include <string>
#include <vector>

namespace tools::tracker {

// Where in the song a finding lies: a pattern cell, or a sample or instrument; "" for the whole song.
std::string cell_place(int pattern, int row, int channel);
std::string sample_place(int sample);
std::string instrument_place(int instrument);

// The handling of what came over as it is.
inline const std::string carried = "carried";

struct ReportLine {
  std::string finding;   // "effect 7 (tremolo)"
  std::string handling;  // "left out: the intro's replay has no tremolo"
  int count = 0;         // how often it came
  std::string first;     // where it came first; "" for the whole song
};

class ConversionReport {
 public:
  // Adds one finding; a finding already reported with the same handling only counts once more.
  void add(const std::string& finding, const std::string& handling, const std::string& place = "");
  const std::vector<ReportLine>& lines() const { return lines_; }
  // The first line with this finding, or none.
  const ReportLine* find(const std::string& finding) const;
  // The table: a heading and one row per finding, columns aligned.
  std::vector<std::string> table() const;

 private:
  std::vector<ReportLine> lines_;
};

}  // namespace tools::tracker
