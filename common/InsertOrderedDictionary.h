#pragma once
// A map that remembers the order in which keys were first inserted.
// Replacing a value keeps the key's place; removing a key drops it from the order.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavemo {

namespace detail {
template <class T, class = void>
struct HasDescription : std::false_type {};
template <class T>
struct HasDescription<T, std::void_t<decltype(std::declval<const T&>().description(0))>> : std::true_type {};
template <class T, class = void>
struct HasPlainDescription : std::false_type {};
template <class T>
struct HasPlainDescription<T, std::void_t<decltype(std::declval<const T&>().description())>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// Text of one value inside a description; nested containers indent one level deeper.
template <class V>
std::string describeValue(const V& value, int level) {
  if constexpr (std::is_convertible_v<const V&, std::string>) {
    return std::string(value);
  } else if constexpr (IsSharedPtr<V>::value) {
    return value ? describeValue(*value, level) : std::string("(null)");
  } else if constexpr (HasDescription<V>::value) {
    return value.description(level);
  } else if constexpr (HasPlainDescription<V>::value) {
    return value.description();
  } else {
    return std::to_string(value);
  }
}
}  // namespace detail

template <class V>
class InsertOrderedDictionary {
 public:
  using value_type = std::pair<std::string, V>;

  InsertOrderedDictionary() = default;
  InsertOrderedDictionary(std::initializer_list<value_type> entries) {
    for (const auto& e : entries) setObject(e.second, e.first);
  }

  std::size_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Appends a new key; an existing key gets the new value in its old place.
  void setObject(V value, const std::string& key) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }

  void removeObjectForKey(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    std::size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (auto& [k, i] : index_)
      if (i > pos) --i;
  }

  void removeAllObjects() {
    entries_.clear();
    index_.clear();
  }

  // Pointer to the stored value, or null when the key is absent.
  const V* objectForKey(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  V* objectForKey(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool contains(const std::string& key) const { return index_.count(key) != 0; }

  std::vector<std::string> allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(e.first);
    return keys;
  }
  std::vector<V> allValues() const { return allValuesInOrder(); }
  std::vector<V> allValuesInOrder() const {
    std::vector<V> values;
    values.reserve(entries_.size());
    for (const auto& e : entries_) values.push_back(e.second);
    return values;
  }
  // Key at a position in insertion order; empty when out of range.
  std::optional<std::string> keyAtIndex(std::size_t index) const {
    if (index >= entries_.size()) return std::nullopt;
    return entries_[index].first;
  }

  // An independent, mutable copy.
  InsertOrderedDictionary copy() const { return *this; }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // Entries in order between braces, one "key = value;" line each, four spaces per level.
  std::string description(int level = 0) const {
    std::string indent(static_cast<std::size_t>(level) * 4, ' ');
    std::string text = indent + "{\n";
    for (const auto& [key, value] : entries_)
      text += indent + "    " + key + " = " + detail::describeValue(value, level + 1) + ";\n";
    text += indent + "}\n";
    return text;
  }

 private:
  std::vector<value_type> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace tavemo
