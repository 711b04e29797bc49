#pragma once
// Medians and spreads of the samples each side gave, and which samples to
// go by when others' work disturbed some launches.

#include <string>
#include <vector>

#include "sides.hpp"

namespace brindlex::bench::window {

double median(std::vector<double> values);

// `value` through the printf `pattern`; "n/a" for NaN.
std::string format(const char* pattern, double value);

// "412 [405 - 431] n=7": the median, the range and the number of samples.
std::string summary(const std::vector<double>& values, const char* pattern);

struct Sample {
  double value = 0;
  int launch = 0;  // which launch gave it
  bool clean = false;
};

// Samples of one quantity, for each side.
struct Samples {
  std::vector<Sample> program;
  std::vector<Sample> bare;
  std::vector<Sample>& operator[](Side side) { return side == Side::program ? program : bare; }
  const std::vector<Sample>& operator[](Side side) const { return side == Side::program ? program : bare; }
};

// The values to go by: those of undisturbed launches when `enough`
// launches were undisturbed, else all of them.
std::vector<double> usable(const std::vector<Sample>& samples, int enough);

}  // namespace brindlex::bench::window
