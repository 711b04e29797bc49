#pragma once
// Argument readers beyond OperationArguments' own, shared by every host:
// whole numbers checked before any conversion, required booleans, strings
// that may be null, and arrays of bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/operation_arguments.hpp"

namespace brindlex {

// A whole number no larger in size than 2^53, the range in which a page's
// numbers are exact; anything else answers "expected an integer".
Argument<long long> integer(const OperationArguments& call, std::string_view key);
Argument<bool> boolean(const OperationArguments& call, std::string_view key);
// Required, but null is an answer ("none").
Argument<std::optional<std::string>> nullable_string(const OperationArguments& call, std::string_view key);
// An array of numbers from 0 to 255.
Argument<std::vector<std::uint8_t>> byte_array(const OperationArguments& call, std::string_view key);

}  // namespace brindlex
