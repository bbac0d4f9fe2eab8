// Period box texts that give no positive period, shared by every suite that checks what the
// program does with one (so the lists cannot drift apart): the timer rule reads each as no
// period at all.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text.h"

struct PeriodText {
  const char* name;
  Text text;
  friend void PrintTo(const PeriodText& c, std::ostream* os) { *os << c.name; }
};

inline const std::vector<PeriodText> kNonPositivePeriods = {
    {"Empty", ""},
    {"Zero", "0"},
    {"Letters", "abc"},
    {"Negative", "-3"},
    // Seconds times 1000 past 2^31 wrap to a negative number of milliseconds.
    {"WrapsNegative", "2147484"},
    {"JustBelow2To32", "4294967"},
};

inline std::string periodTextName(const ::testing::TestParamInfo<PeriodText>& info) {
  return info.param.name;
}
