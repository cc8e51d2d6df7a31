/*
 * Looks up a solar term's name in a fixed table; ids start at 1, so id 22 reads entry 21, 冬至.
 */
#include "calendar/SolarTermNames.h"

namespace tavemo::calendar {

namespace {

constexpr std::string_view kNames[kSolarTermCount] = {
    "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑", "大暑",
    "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒"};

}  // namespace

std::string_view solarTermName(int id) {
  if (id < 1 || id > kSolarTermCount) return {};
  return kNames[id - 1];
}

}  // namespace tavemo::calendar
