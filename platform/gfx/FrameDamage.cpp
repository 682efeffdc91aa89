#include "platform/gfx/FrameDamage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace plat::gfx {

namespace {

// How far ahead in `before` a command of `now` is looked for: a match further on would leave
// every command between unshared.
constexpr size_t kLookAhead = 64;

// What joining two boxes adds to the pixels covered (overlapping boxes always join).
int64_t JoinCost(const PixelBox& a, const PixelBox& b) {
  if (a.Overlaps(b)) return std::numeric_limits<int64_t>::min();
  return a.Union(b).Area() - a.Area() - b.Area();
}

}  // namespace

std::vector<PixelBox> UnsharedBoxes(const std::vector<FrameCommand>& before, const std::vector<FrameCommand>& now) {
  std::vector<PixelBox> out;
  size_t lo = 0, hiB = before.size(), hiN = now.size();
  while (lo < hiB && lo < hiN && before[lo].signature == now[lo].signature) ++lo;
  while (hiB > lo && hiN > lo && before[hiB - 1].signature == now[hiN - 1].signature) --hiB, --hiN;
  auto add = [&](const PixelBox& b) {
    if (!b.Empty()) out.push_back(b);
  };
  // Where each signature of the middle of `before` stands, in order.
  std::unordered_map<uint64_t, std::vector<size_t>> at;
  for (size_t i = lo; i < hiB; ++i) at[before[i].signature].push_back(i);
  std::unordered_map<uint64_t, size_t> next;  // the first entry of `at` not yet passed
  size_t b = lo;
  for (size_t n = lo; n < hiN; ++n) {
    auto it = at.find(now[n].signature);
    size_t match = hiB;
    if (it != at.end()) {
      size_t& k = next[now[n].signature];
      while (k < it->second.size() && it->second[k] < b) ++k;
      if (k < it->second.size() && it->second[k] - b <= kLookAhead) match = it->second[k];
    }
    if (match == hiB) {
      add(now[n].box);
      continue;
    }
    for (; b < match; ++b) add(before[b].box);
    b = match + 1;
  }
  for (; b < hiB; ++b) add(before[b].box);
  return out;
}

std::vector<PixelBox> MergeBoxes(std::vector<PixelBox> boxes, size_t most, int64_t slack) {
  std::vector<PixelBox> out;
  for (PixelBox box : boxes) {
    if (box.Empty()) continue;
    // Joined with every box it overlaps or lies cheaply beside, until none is left.
    for (bool joined = true; joined;) {
      joined = false;
      for (size_t i = 0; i < out.size(); ++i) {
        if (JoinCost(out[i], box) <= slack) {
          box = out[i].Union(box);
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
          joined = true;
          break;
        }
      }
    }
    out.push_back(box);
  }
  most = std::max<size_t>(most, 1);
  while (out.size() > most) {
    size_t bi = 0, bj = 1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < out.size(); ++i)
      for (size_t j = i + 1; j < out.size(); ++j) {
        const int64_t c = JoinCost(out[i], out[j]);
        if (c < best) best = c, bi = i, bj = j;
      }
    out[bi] = out[bi].Union(out[bj]);
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
    // The joined box may now overlap others.
    for (size_t i = 0; i < out.size(); ++i)
      for (size_t j = i + 1; j < out.size(); ++j)
        if (out[i].Overlaps(out[j])) {
          out[i] = out[i].Union(out[j]);
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
          j = i;
        }
  }
  return out;
}

namespace {

void Mix(uint64_t& h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 32;
}

uint64_t Word(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

}  // namespace

uint64_t HashBytes(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  // Long runs in four lanes at once, each word mixed into its own: the multiplies do not wait
  // on one another.
  if (size >= 64) {
    uint64_t lanes[4] = {h, h ^ 0x243F6A8885A308D3ull, h ^ 0x13198A2E03707344ull, h ^ 0xA4093822299F31D0ull};
    for (; size >= 32; p += 32, size -= 32)
      for (int i = 0; i < 4; ++i) Mix(lanes[i], Word(p + 8 * i));
    h = lanes[0];
    for (int i = 1; i < 4; ++i) Mix(h, lanes[i]);
  }
  for (; size >= 8; p += 8, size -= 8) Mix(h, Word(p));
  uint64_t tail = size;
  for (size_t i = 0; i < size; ++i) tail = tail << 8 | p[i];
  Mix(h, tail);
  return h;
}

}  // namespace plat::gfx
