#pragma once
// The parameters of one daily board request; an absent value leaves its parameter out.

#include <optional>
#include <string>

namespace tavemo {

struct BoardQuery {
  using Text = std::optional<std::string>;

  Text uid;
  Text rid;
  Text disease;
  Text tizhi;
  Text gender;
  Text birthday;
  Text cityName;
  Text provinceName;
  Text countryName;
};

}  // namespace tavemo
