/*
 * Reduces samples to the figures shown: usable picks the values, median and summary condense them,
 * and format makes them text. An empty list becomes NaN in median, which format then prints as
 * n/a.
 */
#include "statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brindlex::bench::window {

double median(std::vector<double> values) {
  if (values.empty()) return std::nan("");
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // With 3, 5, 8 and 20 the middle is 2, so the result is (5 + 8) / 2 = 6.5.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string format(const char* pattern, double value) {
  if (std::isnan(value)) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string summary(const std::vector<double>& values, const char* pattern) {
  if (values.empty()) return "no samples";
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return format(pattern, median(values)) + " [" + format(pattern, *low) + " - " + format(pattern, *high) +
         "] n=" + std::to_string(values.size());
}

namespace {

int launches_in(const std::vector<Sample>& samples, bool clean_only) {
  std::vector<int> seen;
  for (const Sample& sample : samples) {
    // Launches are counted, not samples, because one launch may give several.
    if ((sample.clean || !clean_only) && std::find(seen.begin(), seen.end(), sample.launch) == seen.end()) {
      seen.push_back(sample.launch);
    }
  }
  return static_cast<int>(seen.size());
}

}  // namespace

std::vector<double> usable(const std::vector<Sample>& samples, int enough) {
  // With enough at 2, three clean samples from a single launch do not suffice, and the disturbed
  // ones are used too.
  const bool clean_only = launches_in(samples, true) >= enough;
  std::vector<double> values;
  for (const Sample& sample : samples) {
    if (sample.clean || !clean_only) values.push_back(sample.value);
  }
  return values;
}

}  // namespace brindlex::bench::window
