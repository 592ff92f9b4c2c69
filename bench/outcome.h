// SPDX-License-Identifier: LGPL-2.1-or-later
// One comparison of the benchmark table, once measured.
#pragma once

#include <optional>
#include <string>

namespace quilvane::bench {

struct Outcome {
    std::optional<double> ratio;
    std::string against;  // what it was compared with, and the figures
    std::string problem;  // why there is no ratio
};

}  // namespace quilvane::bench
