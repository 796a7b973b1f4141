#pragma once
// A small map that keeps its entries in the order they were added, so that a
// saved record lists its milestones in the order the player reached them.
// Meant for the record's few dozen entries: lookups are linear.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

template <class K, class V>
class Dictionary {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  Dictionary() = default;
  Dictionary(std::initializer_list<value_type> entries) {
    for (const auto& [k, v] : entries) (*this)[k] = v;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  iterator find(const K& key) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const value_type& e) { return e.first == key; });
  }
  const_iterator find(const K& key) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const value_type& e) { return e.first == key; });
  }
  bool contains(const K& key) const { return find(key) != end(); }
  bool ContainsKey(const K& key) const { return contains(key); }
  std::size_t count(const K& key) const { return contains(key) ? 1 : 0; }

  // A new key goes to the end; an existing key keeps its place.
  V& operator[](const K& key) {
    auto it = find(key);
    if (it != end()) return it->second;
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }
  V& at(const K& key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("Dictionary: no such key");
    return it->second;
  }
  const V& at(const K& key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("Dictionary: no such key");
    return it->second;
  }
  // Adding a key that is already there is a programming error.
  void Add(const K& key, const V& value) {
    if (contains(key)) throw std::invalid_argument("Dictionary: the key is already present");
    entries_.emplace_back(key, value);
  }
  std::size_t erase(const K& key) {
    auto it = find(key);
    if (it == end()) return 0;
    entries_.erase(it);
    return 1;
  }

  friend bool operator==(const Dictionary&, const Dictionary&) = default;

 private:
  std::vector<value_type> entries_;
};
