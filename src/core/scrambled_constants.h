#pragma once
// The constant texts in their stored form, as the build's scrambler writes
// them (one entry per text, in the order of the build's list).

#include <cstddef>

struct ScrambledConstant {
  const char* name;
  const char* scrambled;
};

extern const ScrambledConstant kScrambledConstants[];
extern const std::size_t kScrambledConstantCount;
