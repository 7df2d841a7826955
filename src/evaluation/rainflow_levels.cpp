// Rainflow counting of converter levels whose values keep (or reverse, or rank) their order:
// the turns are found on the levels themselves, chunk by chunk, in stages that run many samples
// or points at a time, and a long history is counted in several threads. Gives exactly the
// tables of the plain count of the converted values.
#include "evaluation/rainflow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "evaluation/rainflow_kernels.h"
#include "evaluation/rainflow_pair_cells.h"
#include "platform/worker_threads.h"

namespace merak {

namespace {

// Takes the cycles inside one chunk of signed turning points out before the stack sees them
// (removeInnerCycles), pass after pass while a pass still takes a good part of them, and counts
// them: the buffers and the classes of one counting thread.
class ChunkCycles {
 public:
  static constexpr std::size_t kChunk = 4096;
  // A row of points with room before it and after it for the vector kernels.
  static constexpr std::size_t kRowRoom = kChunk + 64, kRowStart = 16;

  ChunkCycles(const CycleCells& cells, double rangeSlack, int32_t countedFrom)
      : pairCells_(cells, rangeSlack, countedFrom), rows_(2 * kRowRoom, 0), sums_(kChunk / 2 + 32, 0), differences_(kChunk / 2 + 32, 0) {}

  // points (at most kChunk, signed firstSign first, levels lowest..highest) with the room
  // removeInnerCycles needs; counts the cycles into `cells` and returns the points left
  // (`count` of them).
  const int32_t* remove(const int32_t* points, int& count, int32_t firstSign, int32_t lowest, int32_t highest,
                        uint32_t* cells) {
    pairCells_.cover(lowest, highest);
    const int32_t* in = points;
    int32_t* out = rows_.data() + kRowStart;
    int32_t* spare = rows_.data() + kRowRoom + kRowStart;
    std::size_t pairs = 0;
    for (;;) {
      int taken = 0;
      const int kept = removeInnerCycles(in, count, firstSign, out, sums_.data() + pairs, differences_.data() + pairs, taken);
      pairs += static_cast<std::size_t>(taken);
      const bool worthAnother = taken * 16 >= count && kept >= 8;
      count = kept;
      in = out;
      std::swap(out, spare);
      if (!worthAnother) break;
    }
    pairCells_.count(sums_.data(), differences_.data(), pairs, cells);
    return in;
  }

 private:
  LevelPairCells pairCells_;
  std::vector<int32_t> rows_;  // two rows of kRowRoom
  std::vector<int32_t> sums_, differences_;  // the pairs taken out
};

// Maxima and minima by converter level, over the levels met so far.
class LevelCounts {
 public:
  // Makes levels lowest..highest countable; the range grows by half at least.
  void cover(int32_t lowest, int32_t highest) {
    if (!counts_.empty() && lowest >= from_ && highest < from_ + size()) return;
    const int32_t margin = size() / 2;
    const int32_t from = std::max(-32768, counts_.empty() ? lowest : std::min(lowest, lowest < from_ ? from_ - margin : from_));
    const int32_t to = std::min(32767, counts_.empty() ? highest : std::max(highest, highest >= from_ + size() ? from_ + size() - 1 + margin : from_ + size() - 1));
    std::vector<uint32_t> counts(2 * static_cast<std::size_t>(to - from + 1), 0);
    for (int32_t level = from_; level < from_ + size(); ++level) {
      counts[static_cast<std::size_t>(level - from)] = maxima()[level];
      counts[static_cast<std::size_t>(to - from + 1 + level - from)] = minima()[level];
    }
    counts_ = std::move(counts);
    from_ = from;
  }
  uint32_t* maxima() { return counts_.data() - from_; }  // indexed by level
  uint32_t* minima() { return counts_.data() + size() - from_; }
  int32_t from() const { return from_; }
  int32_t size() const { return static_cast<int32_t>(counts_.size() / 2); }

 private:
  std::vector<uint32_t> counts_;  // maxima, then minima
  int32_t from_ = 0;
};

int threadsFor(int64_t samples) {
  const RainflowThreads& t = rainflowThreads;
  const int64_t wanted = t.threads > 0 ? t.threads : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  return static_cast<int>(std::clamp<int64_t>(samples / std::max<int64_t>(t.samplesPerThread, 1), 1, wanted));
}

// The counting of countWith over converter levels, chunk by chunk in stages that each run without
// a branch per element wherever the data allow:
//   1. the turns of the signal (the selector's changes of slope direction), found on keys that
//      order the levels as their physical values do;
//   2. the selector's hysteresis over the turns, accepting turning points;
//   3. the maxima and minima, counted per converter level and put on the grid at the end;
//   4. the three-point rule on a flat stack, comparing level differences where the calibration is
//      linear and they differ (see LevelToPhysicalTable::linear), else the physical ranges; with a
//      linear calibration the cycles inside the chunk's own points go first, many at a time
//      (removeInnerCycles), and the stack sees only the points left;
//   5. the classes of the closed cycles.
// Every decision is the one countWith makes on the same doubles, so the tables come out identical.
template <class KeyOf>
class TurnCounter {
 public:
  TurnCounter(const LevelToPhysicalTable& toPhysical, KeyOf keyOf, const RainflowParameters& p,
              const LevelGrid& grid, RainflowTables& t)
      : physical_(toPhysical.values().data() + 32768),
        keyOf_(keyOf),
        ignoredRange_(p.ignoredRange),
        top_(grid.gridHigh),
        linear_(toPhysical.linear()),
        levelKeys_(toPhysical.order() == LevelToPhysicalTable::Order::increasing ||
                   toPhysical.order() == LevelToPhysicalTable::Order::decreasing),
        keysFall_(toPhysical.order() == LevelToPhysicalTable::Order::decreasing),
        grid_(grid),
        t_(t),
        counter_(t, p, grid),
        cells_{toPhysical.values().data(), grid.gridHigh, grid.gridLow,
               grid.gridLevels / (grid.gridHigh - grid.gridLow), p.ignoredRange, grid.gridLevels,
               grid.gridHalfLevels, cellsOf(grid), cellsOf(grid) <= kCopiedCells ? 3u : 0u},
        columns_(grid.gridHalfLevels + 1),
        extremesAt_(2 * 65536, 0),
        cellCounts_((cells_.copyMask + 1) * cells_.copyStride, 0),
        stackStore_(4096),
        rangeSlack_(toPhysical.rangeSlack()) {
    if (linear_) {
      findSureDifferences(toPhysical);
      chunkCycles_.emplace(cells_, rangeSlack_, surelyAcceptedFrom_);
    }
    maximaAt_ = extremesAt_.data() + 32768;
    minimaAt_ = maximaAt_ + 65536;
    stackStore_[4] = kTopCode;
    keySign_ = linear_ ? keyOf_(int16_t{1}) - keyOf_(int16_t{0}) : 1;
  }

  void count(std::span<const int16_t> levels) {
    const int16_t* data = levels.data();
    const int64_t count = static_cast<int64_t>(levels.size());
    candidate_ = data[0];
    candidateKey_ = keyOf_(candidate_);
    lastExtremeKey_ = previousKey_ = candidateKey_;
    int64_t begin = 1;
    while (begin < count) {
      const int64_t end = std::min(count, begin + kChunk);
      countChunk(data, begin, end);
      begin = end;
      if (everyTurnFromHereOn() || hysteresisInThreads(count - begin)) break;
    }
    if (begin < count && everyTurnFromHereOn()) countInThreads(data, begin, count, threadsFor(count - begin));
    else if (begin < count) countWithHysteresisInThreads(data, begin, count, threadsFor(count - begin));
    addCellCounts();
    closeResidue();
    putExtremesOnTheGrid();
  }

 private:
  // Stack entries are levels; the grid top at the bottom is kTopCode, one above every level.
  static constexpr int32_t kTopCode = CycleCells::kTopCode;
  static constexpr int64_t kChunk = ChunkCycles::kChunk;
  static constexpr std::size_t kRowRoom = ChunkCycles::kRowRoom, kRowStart = ChunkCycles::kRowStart;
  using Cycle = RainflowCycle;
  // Tables up to this many cells are counted in four copies (see countCycleCells).
  static constexpr std::size_t kCopiedCells = 1 << 16;
  static std::size_t cellsOf(const LevelGrid& grid) {
    return static_cast<std::size_t>(grid.gridLevels + 1) * static_cast<std::size_t>(grid.gridHalfLevels + 1);
  }

  // Level differences that surely are (above) or surely are not (up to) beyond the ignored
  // range; those between are measured. Without a linear calibration every difference is.
  void findSureDifferences(const LevelToPhysicalTable& toPhysical) {
    const double step = toPhysical.levelStep(), slack = toPhysical.rangeSlack(), r = ignoredRange_;
    auto firstTrue = [](auto predicate) {  // over 0..65536, for a predicate false then true
      int32_t lo = 0, hi = 65536;
      while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        if (predicate(mid)) hi = mid;
        else lo = mid + 1;
      }
      return lo;
    };
    surelyAcceptedFrom_ = firstTrue([&](int32_t d) { return d * step - slack > r; });
    surelyIgnoredUpTo_ = firstTrue([&](int32_t d) { return !(d * step + slack <= r); }) - 1;
  }

  double valueOf(int32_t code) const {
    double v = physical_[std::clamp(code, int32_t{-32768}, int32_t{32767})];
    return code == kTopCode ? top_ : v;
  }
  // A signed entry times its sign is its level; the grid top keeps its code.
  static int32_t decode(int32_t entry, int32_t sign) { return entry == kTopCode ? kTopCode : entry * sign; }

  // 1. A turn is a change against the slope; the turning point is the sample before it, a peak
  // when the slope was rising. Turns therefore alternate in kind.
  int findTurns(const int16_t* data, int64_t begin, int64_t end) {
    if (levelKeys_) {
      // Keys are the levels (or their negatives): many samples at a time.
      previousKey_ = keyOf_(data[end - 1]);
      return findLevelTurns(data, begin, end, keysFall_, slope_, turns_);
    }
    int turnCount = 0;
    int slope = slope_;
    int32_t previousKey = previousKey_;
    // The rows are the object's own: say so, or every store would reload the samples.
    int16_t* __restrict turns = turns_;
    const int16_t* __restrict samples = data;
    for (int64_t i = begin; i < end; ++i) {
      int32_t key = keyOf_(samples[i]);
      int change = (key > previousKey) - (key < previousKey);
      turns[turnCount] = samples[i - 1];
      turnCount += change == -slope;
      slope = change != 0 ? change : slope;
      previousKey = key;
    }
    slope_ = slope;
    previousKey_ = previousKey;
    return turnCount;
  }

  // 2. A turn of the candidate's kind may replace it; one of the other kind accepts it when the
  // two lie more than the ignored range apart.
  int acceptTurns(int turnCount, int turnKind) {
    int acceptedCount = 0;
    // The sign of the first point accepted in this chunk (kinds alternate from there on).
    if (incomingSign_ == 0) incomingSign_ = candidateKind_ * keySign_;
    if (surelyAcceptedFrom_ <= 1 && turnCount > 0 && turnKind != candidateKind_) return acceptEveryTurn(turnCount);
    int16_t candidate = candidate_;
    int32_t candidateKey = candidateKey_;
    int candidateKind = candidateKind_;
    const int16_t* __restrict turns = turns_;
    const int32_t keySign = keySign_;
    const int32_t surelyIgnoredUpTo = surelyIgnoredUpTo_, surelyAcceptedFrom = surelyAcceptedFrom_;
    int32_t* __restrict accepted = accepted_;
    int32_t* __restrict points = signedPoints_;
    for (int n = 0; n < turnCount; ++n, turnKind = -turnKind) {
      const int16_t level = turns[n];
      const int32_t key = keyOf_(level);
      const bool sameKind = turnKind == candidateKind;
      const bool beyond = turnKind * key > turnKind * candidateKey;
      const int32_t difference = std::abs(key - candidateKey);
      bool apart = difference >= surelyAcceptedFrom;
      if (difference > surelyIgnoredUpTo && difference < surelyAcceptedFrom)
        apart = std::fabs(physical_[candidate] - physical_[level]) > ignoredRange_;
      const bool accept = !sameKind && apart;
      accepted[acceptedCount] = candidate;
      points[acceptedCount] = candidateKind * keySign * candidate;
      acceptedCount += accept;
      const bool replace = accept || (sameKind && beyond);
      candidate = replace ? level : candidate;
      candidateKey = replace ? key : candidateKey;
      candidateKind = accept ? -candidateKind : candidateKind;
    }
    candidate_ = candidate;
    candidateKey_ = candidateKey;
    candidateKind_ = candidateKind;
    return acceptedCount;
  }

  // 2, where one level apart is beyond the ignored range: turns alternate in kind and neighbours
  // differ, so once a turn of the other kind follows the candidate, every turn accepts the one
  // before it.
  int acceptEveryTurn(int turnCount) {
    const int16_t* __restrict turns = turns_;
    int32_t* __restrict accepted = accepted_;
    int32_t* __restrict points = signedPoints_;
    const int32_t sign = candidateKind_ * keySign_;
    accepted[0] = candidate_;
    points[0] = sign * candidate_;
    for (int n = 1; n < turnCount; ++n) {
      accepted[n] = turns[n - 1];
      points[n] = ((n & 1) ? -sign : sign) * turns[n - 1];
    }
    candidate_ = turns[turnCount - 1];
    candidateKey_ = keyOf_(candidate_);
    if (turnCount & 1) candidateKind_ = -candidateKind_;
    return turnCount;
  }

  // 3. Above the last accepted point a maximum, below it a minimum, equal neither.
  void countExtremes(int acceptedCount) {
    int32_t last = lastExtremeKey_;
    const int32_t* __restrict accepted = accepted_;
    uint32_t* maxima = maximaAt_;
    uint32_t* minima = minimaAt_;
    for (int n = 0; n < acceptedCount; ++n) {
      const int32_t key = keyOf_(static_cast<int16_t>(accepted[n]));
      if (key > last)
        ++maxima[accepted[n]];
      else if (key < last)
        ++minima[accepted[n]];
      last = key;
    }
    lastExtremeKey_ = last;
  }

  // 4. Each step either closes the two newest entries as a cycle (when their range is not above
  // the range to the incoming point) or pushes the incoming point. Entries are signed so that a
  // peak and a valley compare alike: with turning points alternating, the range from the newest
  // entry to the one below it is not above the range to the incoming point exactly when the
  // signed entry below is not above the signed incoming point (equal level differences on both
  // sides mean the same level, and so the same value). The memory part of the stack holds every
  // entry but the two newest, which stay in newest_ and second_; depth_ counts all entries.
  // Returns the number of cycles closed into cycles_.
  std::size_t closeCycles(int acceptedCount) {
    if (stackStore_.size() < depth_ + acceptedCount + 8) stackStore_.resize(2 * (depth_ + acceptedCount + 8));
    int32_t* __restrict stack = stackStore_.data() + 4;  // four guard entries below the bottom
    cycles_.resize((depth_ + static_cast<std::size_t>(acceptedCount)) / 2 + 1);
    Cycle* __restrict closed = cycles_.data();
    int32_t* __restrict points = signedPoints_;
    std::size_t closedCount = 0, depth = depth_;
    int32_t newest = newest_, second = second_, newestSign = newestSign_, incomingSign = incomingSign_;
    const bool linear = linear_;
    points[acceptedCount] = points[acceptedCount + 1] = 0;  // read ahead, never used
    int n = 0;
    int32_t incoming = points[0], following = points[1];
    while (n < acceptedCount) {
      const int32_t below2 = stack[depth - 3], below3 = stack[depth - 4];
      bool close = second <= incoming;
      if (!linear || depth <= 2) {
        // Near the grid top at the bottom, or a calibration that is not linear: the values.
        close = false;
        if (depth >= 2) {
          double older = valueOf(decode(second, -newestSign)), newer = valueOf(decode(newest, newestSign));
          close = !(std::fabs(newer - older) > std::fabs(valueOf(decode(incoming, incomingSign)) - newer));
        }
      }
      closed[closedCount] = Cycle{decode(second, -newestSign), decode(newest, newestSign)};
      closedCount += close;
      stack[depth - 2] = second;
      // Selected by masks: as a branch the choice would be mispredicted about every other step.
      const int32_t closing = -static_cast<int32_t>(close);
      second = (below3 & closing) | (newest & ~closing);
      newest = (below2 & closing) | (incoming & ~closing);
      newestSign = (newestSign & closing) | (incomingSign & ~closing);
      incomingSign = (incomingSign & closing) | (-incomingSign & ~closing);
      depth = depth + 1 - 3 * static_cast<std::size_t>(close);
      n += 1 - static_cast<int>(close);
      // The point after the incoming one is loaded a step ahead, off the chain of decisions.
      const int32_t afterNext = points[n + 1];
      incoming = (incoming & closing) | (following & ~closing);
      following = (following & closing) | (afterNext & ~closing);
    }
    stack[depth - 2] = second;
    stack[depth - 1] = newest;
    depth_ = depth;
    newest_ = newest;
    second_ = second;
    newestSign_ = newestSign;
    incomingSign_ = incomingSign;
    return closedCount;
  }

  // 4, with a linear calibration: the rule of closeCycles on the same signed entries, but with the
  // whole stack in memory and a loop per incoming point that closes as long as the entry below the
  // newest is not above it. Each incoming point ends the loop once, so the only hard-to-predict
  // branch is that exit; the masked form pays a store and two loads a step instead.
  std::size_t closeCyclesByLevels(const int32_t* __restrict points, int acceptedCount) {
    if (stackStore_.size() < depth_ + acceptedCount + 8) stackStore_.resize(2 * (depth_ + acceptedCount + 8));
    int32_t* __restrict stack = stackStore_.data() + 4;
    cycles_.resize((depth_ + static_cast<std::size_t>(acceptedCount)) / 2 + 1);
    Cycle* __restrict closed = cycles_.data();
    std::size_t closedCount = 0, depth = depth_;
    int32_t newestSign = newestSign_, incomingSign = incomingSign_;
    if (depth >= 2) stack[depth - 2] = second_;
    stack[depth - 1] = newest_;
    for (int n = 0; n < acceptedCount; ++n) {
      const int32_t incoming = points[n];
      while (depth >= 3 && stack[depth - 2] <= incoming) {
        closed[closedCount++] = Cycle{decode(stack[depth - 2], -newestSign), decode(stack[depth - 1], newestSign)};
        depth -= 2;  // the newest entry now is of the same kind as the one closed
      }
      if (depth == 2) {
        // Against the bottom entry (the grid top, or the point that replaced it): the values.
        const int32_t older = decode(stack[0], -newestSign), newer = decode(stack[1], newestSign);
        if (!(std::fabs(valueOf(newer) - valueOf(older)) > std::fabs(valueOf(decode(incoming, incomingSign)) - valueOf(newer)))) {
          closed[closedCount++] = Cycle{older, newer};
          depth = 0;
        }
      }
      stack[depth++] = incoming;
      newestSign = incomingSign;
      incomingSign = -incomingSign;
    }
    newest_ = stack[depth - 1];
    if (depth >= 2) second_ = stack[depth - 2];
    depth_ = depth;
    newestSign_ = newestSign;
    incomingSign_ = incomingSign;
    return closedCount;
  }

  // One chunk of samples through every stage.
  void countChunk(const int16_t* data, int64_t begin, int64_t end) {
    const int firstTurnKind = slope_;
    const int turnCount = findTurns(data, begin, end);
    const int acceptedCount = acceptTurns(turnCount, firstTurnKind);
    countExtremes(acceptedCount);
    if (!linear_) {
      classifyCycles(closeCycles(acceptedCount));
      return;
    }
    int pointCount = acceptedCount;
    const int32_t* points = signedPoints_;
    if (acceptedCount >= 8) {
      auto [lowest, highest] = levelRange(accepted_, acceptedCount);
      if (bottomIsPoint() || gridTopStaysApart(lowest, highest, valleyOnGridTop()))
        points = chunkCycles_->remove(signedPoints_, pointCount, incomingSign_, lowest, highest, cellCounts_.data());
    }
    classifyCycles(closeCyclesByLevels(points, pointCount));
  }

  static std::pair<int32_t, int32_t> levelRange(const int32_t* levels, int count) {
    int32_t lowest = levels[0], highest = levels[0];
    for (int n = 1; n < count; ++n) {
      lowest = std::min(lowest, levels[n]);
      highest = std::max(highest, levels[n]);
    }
    return {lowest, highest};
  }

  // 4, first part: may a chunk's own cycles go before the stack sees it? Taking a pair out early
  // gives what the stack would give unless the pair's first point could land on the stack's
  // bottom and close against it. A turning point at the bottom never lets that happen (the
  // entries above it lie within its range), and the grid top does not either where a valley sits
  // on it and no point of the chunk lies above it, or where it lies farther from the chunk's
  // points than their whole span.
  bool bottomIsPoint() const { return stackStore_[4] != kTopCode; }
  // While the grid top is the bottom, the entry on it keeps its kind.
  bool valleyOnGridTop() const {
    const int32_t signAbove = depth_ == 1 ? incomingSign_ : ((depth_ - 2) % 2 == 0 ? newestSign_ : -newestSign_);
    return signAbove * keySign_ < 0;
  }
  bool gridTopStaysApart(int32_t lowest, int32_t highest, bool valleyOnTop) const {
    const double low = physical_[keySign_ > 0 ? lowest : highest], high = physical_[keySign_ > 0 ? highest : lowest];
    return (valleyOnTop && top_ >= high) || top_ - high > high - low || low - top_ > high - low;
  }

  // ---- Every turn a turning point: stretches, in several threads -----------------------------
  // Once every turn is accepted (no hysteresis to speak of: a difference of one level is beyond
  // the ignored range) the accepted points are the turns themselves, one behind, and their kinds
  // alternate. Then the rest of the history is cut into stretches, each counted on its own (in
  // as many threads as threadsFor gives, one included): its turns, their maxima and minima, and
  // the cycles inside each chunk of them. The stack then sees only the points left, stretch
  // after stretch, in order.
  bool everyTurnFromHereOn() const {
    return linear_ && levelKeys_ && surelyAcceptedFrom_ <= 1 && incomingSign_ != 0 && slope_ != candidateKind_;
  }

  struct Stretch {
    int64_t begin = 0, end = 0;  // samples
    int slope = 1;               // the direction of the last change before begin
    int endSlope = 1;            // and at its end
    int pointCount = 0;          // with the pending candidate before the first stretch's turns
    int16_t lastPoints[2] = {0, 0};  // the last two of them
    int32_t lastSign = 0;            // and the sign of the last
    std::vector<int32_t> left;       // the points the stack is to see
    // with a hysteresis: its turns, the points accepted from them, and the first one's sign
    std::vector<int16_t> turns;
    std::vector<int32_t> points;
    int32_t firstSign = 0;
  };

  // What one thread counts, over all the stretches it takes.
  struct Tally {
    std::vector<uint32_t> cells;  // the cycles, in the layout of cellCounts_
    LevelCounts extremes;
    std::optional<ChunkCycles> chunkCycles;
  };

  // The direction of the last change of level before sample `at`, looking back no further than
  // `from` (before which the direction is `known`).
  int slopeBefore(const int16_t* data, int64_t from, int64_t at, int known) const {
    for (int64_t i = at - 1; i >= from; --i)
      if (data[i] != data[i - 1]) return ((data[i] > data[i - 1]) != keysFall_) ? 1 : -1;
    return known;
  }

  void countInThreads(const int16_t* data, int64_t from, int64_t count, int threads) {
    std::vector<Stretch> stretches = stretchesOf(from, count, threads);
    const StretchStart start{bottomIsPoint(), valleyOnGridTop(), candidate_, incomingSign_};
    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    forEachStretch(stretches, threads, [&](Stretch& s, int k, int w) {
      s.slope = k == 0 ? slope_ : slopeBefore(data, from, s.begin, slope_);
      countStretch(data, s, tallyOf(tallies, w), k == 0, start);
    });
    addTallies(tallies);
    keepLastPointPending(stretches);
    closeStretches(stretches, data, count);
  }

  // The samples from..count-1 in 4 stretches a thread.
  static std::vector<Stretch> stretchesOf(int64_t from, int64_t count, int threads) {
    const int stretchCount = 4 * threads;
    std::vector<Stretch> stretches(static_cast<std::size_t>(stretchCount));
    for (int k = 0; k < stretchCount; ++k) {
      stretches[static_cast<std::size_t>(k)].begin = from + (count - from) * k / stretchCount;
      stretches[static_cast<std::size_t>(k)].end = from + (count - from) * (k + 1) / stretchCount;
    }
    return stretches;
  }

  // fn(stretch, its index, the thread's number) for every stretch, each on whichever of
  // `threads` threads is free, so that a thread the machine keeps waiting holds up little.
  template <class Fn>
  static void forEachStretch(std::vector<Stretch>& stretches, int threads, const Fn& fn) {
    std::atomic<int> next{0};
    const int stretchCount = static_cast<int>(stretches.size());
    plat::runInParts(threads, [&](int w) {
      for (int k; (k = next.fetch_add(1)) < stretchCount;) fn(stretches[static_cast<std::size_t>(k)], k, w);
    });
  }

  // Thread w's tally, made ready at its first use.
  Tally& tallyOf(std::vector<Tally>& tallies, int w) const {
    Tally& t = tallies[static_cast<std::size_t>(w)];
    if (!t.chunkCycles) {
      t.cells.assign(cellCounts_.size(), 0);
      t.chunkCycles.emplace(cells_, rangeSlack_, surelyAcceptedFrom_);
    }
    return t;
  }

  // The stack over the points the stretches left, in order, and the selector's state at the end.
  void closeStretches(const std::vector<Stretch>& stretches, const int16_t* data, int64_t count) {
    for (const Stretch& s : stretches)
      if (!s.left.empty()) classifyCycles(closeCyclesByLevels(s.left.data(), static_cast<int>(s.left.size())));
    slope_ = stretches.back().endSlope;
    previousKey_ = keyOf_(data[count - 1]);
  }

  struct StretchStart {
    bool pointAtBottom, valleyOnTop;  // see gridTopStaysApart
    int16_t candidate;                // the first point of the first stretch
    int32_t candidateSign;
  };

  // Its points, a chunk of samples at a time: their maxima and minima, the cycles inside the
  // chunk, and the points left for the stack. The first turn is of the kind the slope before
  // it says; the first stretch begins with the pending candidate.
  void countStretch(const int16_t* data, Stretch& s, Tally& t, bool first, const StretchStart& start) const {
    int32_t sign = first ? start.candidateSign : s.slope * keySign_;  // of the next point
    int32_t store[kRowRoom] = {};
    int32_t* __restrict points = store + kRowStart;
    auto take = [&](const int16_t* __restrict turns, int n) {
      if (n <= 0) return;
      int32_t lowest = turns[0], highest = turns[0];
      for (int k = 0; k < n; ++k) {
        points[k] = ((k & 1) ? -sign : sign) * turns[k];
        lowest = std::min<int32_t>(lowest, turns[k]);
        highest = std::max<int32_t>(highest, turns[k]);
      }
      // kinds alternate, and each point differs from the one before: a peak is a maximum
      t.extremes.cover(lowest, highest);
      uint32_t* __restrict maxima = t.extremes.maxima();
      uint32_t* __restrict minima = t.extremes.minima();
      const int firstPeak = sign * keySign_ > 0 ? 0 : 1;
      for (int k = firstPeak; k < n; k += 2) ++maxima[turns[k]];
      for (int k = 1 - firstPeak; k < n; k += 2) ++minima[turns[k]];
      s.lastPoints[0] = n >= 2 ? turns[n - 2] : s.lastPoints[1];
      s.lastPoints[1] = turns[n - 1];
      s.lastSign = (n & 1) ? sign : -sign;
      s.pointCount += n;
      keepPoints(s, t, points, n, sign, lowest, highest, start);
      if (n & 1) sign = -sign;
    };
    int16_t turns[kChunk + 40];
    int offset = 0;
    if (first) turns[offset++] = start.candidate;
    int slope = s.slope;
    for (int64_t b = s.begin; b < s.end; b += kChunk) {
      const int n = findLevelTurns(data, b, std::min(s.end, b + kChunk), keysFall_, slope, turns + offset);
      take(turns, offset + n);
      offset = 0;
    }
    if (offset > 0) take(turns, offset);
    s.endSlope = slope;
  }

  // A chunk of a stretch's points (with the room removeInnerCycles needs, `sign` the first's,
  // levels lowest..highest): the cycles inside it counted, the points left kept for the stack.
  void keepPoints(Stretch& s, Tally& t, const int32_t* points, int n, int32_t sign, int32_t lowest, int32_t highest,
                  const StretchStart& start) const {
    int pointCount = n;
    const int32_t* kept = points;
    if (n >= 8 && (start.pointAtBottom || gridTopStaysApart(lowest, highest, start.valleyOnTop)))
      kept = t.chunkCycles->remove(points, pointCount, sign, lowest, highest, t.cells.data());
    s.left.insert(s.left.end(), kept, kept + pointCount);
  }

  // ---- With a hysteresis: turns and cycles in threads, the selector in order ----------------
  // The selector decides each turn after the one before it, so it runs in this thread over the
  // turns the threads found, and the maxima and minima with it; the cycles inside each chunk of
  // the accepted points are then taken out in threads, as above.
  bool hysteresisInThreads(int64_t rest) const {
    return linear_ && levelKeys_ && !everyTurnFromHereOn() && threadsFor(rest) > 1;
  }

  void countWithHysteresisInThreads(const int16_t* data, int64_t from, int64_t count, int threads) {
    std::vector<Stretch> stretches = stretchesOf(from, count, threads);
    forEachStretch(stretches, threads, [&](Stretch& s, int k, int) {
      s.slope = k == 0 ? slope_ : slopeBefore(data, from, s.begin, slope_);
      findStretchTurns(data, s);
    });
    int32_t sign = incomingSign_;  // of the next point accepted
    for (Stretch& s : stretches) selectStretchPoints(s, sign);
    const StretchStart start{bottomIsPoint(), valleyOnGridTop(), 0, 0};
    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    forEachStretch(stretches, threads, [&](Stretch& s, int, int w) { keepStretchPoints(s, tallyOf(tallies, w), start); });
    addTallies(tallies);
    closeStretches(stretches, data, count);
  }

  // All its turns, and the slope at its end.
  void findStretchTurns(const int16_t* data, Stretch& s) const {
    s.turns.resize(static_cast<std::size_t>(s.end - s.begin) + 40);
    int slope = s.slope, n = 0;
    for (int64_t b = s.begin; b < s.end; b += kChunk)
      n += findLevelTurns(data, b, std::min(s.end, b + kChunk), keysFall_, slope, s.turns.data() + n);
    s.turns.resize(static_cast<std::size_t>(n));
    s.endSlope = slope;
  }

  // The selector over its turns, in order: the points it accepts (their maxima and minima
  // counted), `sign` that of the next one.
  void selectStretchPoints(Stretch& s, int32_t& sign) {
    s.firstSign = sign;
    int turnKind = s.slope;  // the first turn's
    const int total = static_cast<int>(s.turns.size());
    for (int i = 0; i < total; i += static_cast<int>(kChunk)) {
      const int n = std::min(static_cast<int>(kChunk), total - i);
      std::copy(s.turns.begin() + i, s.turns.begin() + i + n, turns_);
      const int acceptedCount = acceptTurns(n, turnKind);
      countExtremes(acceptedCount);
      s.points.insert(s.points.end(), signedPoints_, signedPoints_ + acceptedCount);
      if (acceptedCount & 1) sign = -sign;
      if (n & 1) turnKind = -turnKind;
    }
    std::vector<int16_t>().swap(s.turns);
  }

  // The cycles inside each chunk of its accepted points; the points left kept for the stack.
  void keepStretchPoints(Stretch& s, Tally& t, const StretchStart& start) const {
    int32_t store[kRowRoom] = {};
    int32_t* __restrict points = store + kRowStart;
    int32_t sign = s.firstSign;
    const int total = static_cast<int>(s.points.size());
    for (int i = 0; i < total; i += static_cast<int>(kChunk)) {
      const int n = std::min(static_cast<int>(kChunk), total - i);
      int32_t lowest = INT32_MAX, highest = INT32_MIN;
      for (int k = 0; k < n; ++k) {
        points[k] = s.points[static_cast<std::size_t>(i + k)];
        const int32_t level = ((k & 1) ? -sign : sign) * points[k];
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
      }
      keepPoints(s, t, points, n, sign, lowest, highest, start);
      if (n & 1) sign = -sign;
    }
  }

  void addTallies(std::vector<Tally>& tallies) {
    for (Tally& t : tallies) {
      for (std::size_t i = 0; i < t.cells.size(); ++i) cellCounts_[i] += t.cells[i];
      LevelCounts& e = t.extremes;
      for (int32_t level = e.from(); level < e.from() + e.size(); ++level) {
        maximaAt_[level] += e.maxima()[level];
        minimaAt_[level] += e.minima()[level];
      }
    }
  }

  // The last point of all is not accepted yet: it stays the pending candidate, as the
  // chunk-by-chunk counting leaves it (its maximum or minimum is taken back). A chunk's last
  // point is never taken out with a cycle, so it is the last one its stretch left for the stack.
  void keepLastPointPending(std::vector<Stretch>& stretches) {
    auto last = std::find_if(stretches.rbegin(), stretches.rend(), [](const Stretch& s) { return s.pointCount > 0; });
    if (last == stretches.rend()) return;
    const int16_t level = last->lastPoints[1];
    last->left.pop_back();
    --(last->lastSign * keySign_ > 0 ? maximaAt_ : minimaAt_)[level];
    candidate_ = level;
    candidateKey_ = keyOf_(level);
    candidateKind_ = last->lastSign * keySign_;
    // the point before it was the last accepted one
    if (last->pointCount >= 2) {
      lastExtremeKey_ = keyOf_(last->lastPoints[0]);
      return;
    }
    auto earlier = std::find_if(last + 1, stretches.rend(), [](const Stretch& s) { return s.pointCount > 0; });
    if (earlier != stretches.rend()) lastExtremeKey_ = keyOf_(earlier->lastPoints[1]);
  }

  // 5. The classes of the closed cycles, counted apart and added to the tables at the end.
  void classifyCycles(std::size_t closedCount) { countCycleCells(cycles_.data(), closedCount, cells_, cellCounts_.data()); }

  void addCellCounts() {
    for (int m = 0; m <= grid_.gridLevels; ++m)
      for (int j = 0; j < columns_; ++j) {
        uint32_t c = 0;
        for (std::size_t copy = 0; copy <= cells_.copyMask; ++copy)
          c += cellCounts_[copy * cells_.copyStride + static_cast<std::size_t>(m * columns_ + j)];
        t_.meanAmplitudeCounts(m, j) += c;
        t_.amplitudeCounts[static_cast<std::size_t>(j)] += c;
        t_.cyclesCounted += c;
      }
  }

  // The end of the data closes the residue (levels from here on, every entry of the stack)
  // against the grid top, as in countWith.
  void closeResidue() {
    int32_t* stack = stackStore_.data() + 4;
    for (std::size_t i = 0; i + 2 < depth_; ++i) {
      // Signs alternate downwards from the newest entry.
      int32_t sign = ((depth_ - 1 - i) % 2 == 0) ? newestSign_ : -newestSign_;
      stack[i] = decode(stack[i], sign);
    }
    if (depth_ >= 2) stack[depth_ - 2] = decode(second_, -newestSign_);
    stack[depth_ - 1] = decode(newest_, newestSign_);
    std::vector<double> residue;
    residue.reserve(depth_ + 1);
    for (std::size_t i = 0; i < depth_; ++i) residue.push_back(valueOf(stack[i]));
    residue.push_back(top_);
    std::size_t k = residue.size();
    while (k >= 3) {
      counter_.close(residue[k - 3], residue[k - 2]);
      residue[k - 3] = residue[k - 1];
      k -= 2;
    }
    if (k == 2) counter_.close(residue[0], residue[1]);
  }

  void putExtremesOnTheGrid() {
    const double low = grid_.gridLow, span = grid_.gridHigh - grid_.gridLow;
    for (int level = -32768; level <= 32767; ++level) {
      if (maximaAt_[level] == 0 && minimaAt_[level] == 0) continue;
      int i = clampRound((physical_[level] - low) / span * grid_.gridLevels, 0, grid_.gridLevels);
      t_.maximaCounts[static_cast<std::size_t>(i)] += maximaAt_[level];
      t_.minimaCounts[static_cast<std::size_t>(i)] += minimaAt_[level];
    }
  }

  const double* physical_;
  KeyOf keyOf_;
  const double ignoredRange_, top_;
  const bool linear_;
  const bool levelKeys_, keysFall_;
  const LevelGrid& grid_;
  RainflowTables& t_;
  CycleCounter counter_;
  const CycleCells cells_;  // the classes of CycleCounter, for countCycleCells
  const int columns_;
  int32_t surelyIgnoredUpTo_ = -1, surelyAcceptedFrom_ = 65536;
  std::vector<uint32_t> extremesAt_;  // maxima and minima per converter level
  uint32_t* maximaAt_ = nullptr;
  uint32_t* minimaAt_ = nullptr;
  std::vector<uint32_t> cellCounts_;
  std::vector<int32_t> stackStore_;
  std::vector<Cycle> cycles_;
  std::size_t depth_ = 1;  // the grid top stays at the bottom until a cycle closes against it
  int32_t newest_ = kTopCode, second_ = kTopCode;
  int32_t keySign_ = 1;  // levels times keySign order as the keys do (with a linear calibration)
  int32_t newestSign_ = 1, incomingSign_ = 0;
  // The selector's state between chunks.
  int16_t candidate_ = 0;
  int32_t candidateKey_ = 0, lastExtremeKey_ = 0, previousKey_ = 0;
  int candidateKind_ = 1;
  int slope_ = 1;  // the selector's slopeDirection: the sign of the last change of key
  const double rangeSlack_;
  std::optional<ChunkCycles> chunkCycles_;  // with a linear calibration
  int16_t turns_[kChunk + 32];  // room for whole vectors
  int32_t accepted_[kChunk];
  // The signed points, with room for the vector kernels on either side.
  int32_t signedPointStore_[kRowRoom] = {};
  int32_t* const signedPoints_ = signedPointStore_ + kRowStart;
};

template <class KeyOf>
void countLevelsByTurns(std::span<const int16_t> levels, const LevelToPhysicalTable& toPhysical, KeyOf keyOf,
                        const RainflowParameters& p, const LevelGrid& grid, RainflowTables& t) {
  auto counter = std::make_unique<TurnCounter<KeyOf>>(toPhysical, keyOf, p, grid, t);
  counter->count(levels);
}

}  // namespace

RainflowTables countRainflowLevels(std::span<const int16_t> levels, const LevelToPhysicalTable& toPhysical,
                                   const RainflowParameters& p, const LevelGrid& grid) {
  using Order = LevelToPhysicalTable::Order;
  if (levels.empty() || toPhysical.empty() || toPhysical.order() == Order::none) {
    // values that order nothing (NaN): the plain count of the values
    std::vector<double> values(toPhysical.empty() ? 0 : levels.size());
    std::transform(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(values.size()), values.begin(),
                   [&toPhysical](int16_t l) { return toPhysical(l); });
    return countRainflowValues(values, p, grid);
  }
  RainflowTables t;
  if (!t.start(p, grid)) return t;
  switch (toPhysical.order()) {
    case Order::increasing:
      countLevelsByTurns(levels, toPhysical, [](int16_t l) { return int32_t{l}; }, p, grid, t);
      break;
    case Order::decreasing:
      countLevelsByTurns(levels, toPhysical, [](int16_t l) { return -int32_t{l}; }, p, grid, t);
      break;
    default:
      countLevelsByTurns(levels, toPhysical, [&toPhysical](int16_t l) { return toPhysical.rank(l); }, p, grid, t);
      break;
  }
  return t;
}

}  // namespace merak
