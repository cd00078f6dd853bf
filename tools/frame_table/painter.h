#pragma once
// Address ranges painted with values, later paints covering earlier ones.
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

namespace frame_table {

template <class V>
class Painter {
 public:
  void Paint(std::uint64_t lo, std::uint64_t hi, V value) {
    if (lo >= hi) return;
    Split(lo);
    Split(hi);
    auto first = map_.lower_bound(lo);
    auto last = map_.lower_bound(hi);
    map_.erase(first, last);
    map_.emplace(lo, std::optional<V>(value));
  }
  std::optional<V> At(std::uint64_t address) const {
    auto it = map_.upper_bound(address);
    if (it == map_.begin()) return std::nullopt;
    return std::prev(it)->second;
  }
  // Sorted, disjoint segments [start, end) with their values.
  struct Segment {
    std::uint64_t start, end;
    V value;
  };
  std::vector<Segment> Segments() const {
    std::vector<Segment> out;
    for (auto it = map_.begin(); it != map_.end(); ++it) {
      auto next = std::next(it);
      if (!it->second || next == map_.end()) continue;
      out.push_back({it->first, next->first, *it->second});
    }
    return out;
  }

 private:
  // Makes `at` a boundary, the range that held it keeping its value on both sides.
  void Split(std::uint64_t at) {
    auto it = map_.upper_bound(at);
    std::optional<V> value;
    if (it != map_.begin()) value = std::prev(it)->second;
    map_.emplace(at, value);
  }
  std::map<std::uint64_t, std::optional<V>> map_;
};

}  // namespace frame_table
