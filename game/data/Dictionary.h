#pragma once
// A map that keeps its entries in the order they were added, so that a saved
// record lists its milestones in the order the player reached them. Lookups go
// through a hash index: a hand-made record of a hundred thousand entries loads
// as fast as it is read.
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <unordered_map>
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
  void clear() {
    entries_.clear();
    index_.clear();
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  iterator find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
  }
  const_iterator find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
  }
  bool contains(const K& key) const { return find(key) != end(); }
  bool ContainsKey(const K& key) const { return contains(key); }
  std::size_t count(const K& key) const { return contains(key) ? 1 : 0; }

  // A new key goes to the end; an existing key keeps its place.
  V& operator[](const K& key) {
    auto it = find(key);
    if (it != end()) return it->second;
    index_.emplace(key, entries_.size());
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
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, value);
  }
  std::size_t erase(const K& key) {
    auto it = find(key);
    if (it == end()) return 0;
    std::size_t at = static_cast<std::size_t>(it - begin());
    entries_.erase(it);
    index_.erase(key);
    for (auto& [k, i] : index_)
      if (i > at) --i;
    return 1;
  }

  friend bool operator==(const Dictionary& a, const Dictionary& b) { return a.entries_ == b.entries_; }

 private:
  // Keys are changed only through the members above, which keep the index in step.
  std::vector<value_type> entries_;
  std::unordered_map<K, std::size_t> index_;  // key -> its place in entries_
};
