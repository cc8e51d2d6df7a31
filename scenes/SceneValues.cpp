/*
 * Reads single fields of a JSON object leniently, so that a missing, null or oddly typed value
 * gives zero, false or empty text instead of an error. The integer reader handles whole numbers
 * itself and passes everything else through the floating-point reader.
 */
#include "scenes/SceneValues.h"

#include <cmath>

#include "common/TextConventions.h"

namespace tavemo {

double sceneNumber(const Json& object, const std::string& key) {
  const Json* value = objectForKeyNotNull(object, key);
  if (!value) return 0;
  if (value->is_number()) {
    const double number = value->get<double>();
    // Infinity and NaN become 0, so callers get only finite numbers.
    return std::isfinite(number) ? number : 0;
  }
  if (value->is_string()) {
    const double number = doubleValue(value->get_ref<const std::string&>());
    return std::isfinite(number) ? number : 0;
  }
  return 0;
}

int sceneInteger(const Json& object, const std::string& key) {
  const Json* value = objectForKeyNotNull(object, key);
  if (!value) return 0;
  if (value->is_number_integer()) {
    const auto number = value->get<std::int64_t>();
    // A value outside the int range gives 0 and is not clamped: 3000000000 reads as 0, not as
    // 2147483647.
    return number > INT32_MAX || number < INT32_MIN ? 0 : static_cast<int>(number);
  }
  const double number = sceneNumber(object, key);
  // The range is checked before the cast, because converting an out-of-range double to int is
  // undefined. The cast drops the fraction, so 7.9 gives 7.
  return number >= INT32_MIN && number <= INT32_MAX ? static_cast<int>(number) : 0;
}

bool sceneBool(const Json& object, const std::string& key) {
  const Json* value = objectForKeyNotNull(object, key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) return false;
    const char first = text.front();
    // Only the first character counts: "yes" and "10" are true, while "no", "0" and "01" are
    // false.
    return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
  }
  return false;
}

std::string sceneText(const Json& object, const std::string& key) {
  const Json* value = objectForKeyNotNull(object, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace tavemo
