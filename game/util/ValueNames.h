#pragma once
// Enum values 0, 1, 2, ... named by a table in value order: plain names, or
// records with a `name` (and whatever else the value carries).
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace value_names {

constexpr std::string_view NameOf(std::string_view name) { return name; }
constexpr std::string_view NameOf(const char* name) { return name; }
template <class Entry>
constexpr std::string_view NameOf(const Entry& entry) {
  return entry.name;
}

// The value's entry; null for a number past the table (negative ones too).
template <class Table, class E>
const auto* EntryOf(const Table& table, E value) {
  auto i = static_cast<std::size_t>(value);
  return i < std::size(table) ? &table[i] : nullptr;
}

// The value's name, or its decimal text when it has none.
template <class Table, class E>
std::string NameOrNumber(const Table& table, E value) {
  if (const auto* entry = EntryOf(table, value)) return std::string(NameOf(*entry));
  return std::to_string(static_cast<int>(value));
}

// Exactly one of the names (letter case matters), else nothing.
template <class E, class Table>
std::optional<E> Parse(const Table& table, std::string_view name) {
  for (std::size_t i = 0; i < std::size(table); ++i) {
    if (NameOf(table[i]) == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace value_names
