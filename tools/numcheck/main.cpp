// numtext-check [random values] [threads]: checks the number text forms against the C library
// over the values next to decimal ties at the 18th, 17th and 15th digit for every binary
// exponent, the limits of the forms, and random values of every exponent (10^7 by default).
// Prints the counts and every difference; exits 1 when there is one.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "numcheck.h"

namespace {

std::mutex Lock;
std::atomic<long> Differences{0};

void Check(long double x) {
  const std::string difference = numcheck::Mismatch(x);
  if (difference.empty()) return;
  if (++Differences <= 50) {
    std::lock_guard<std::mutex> guard(Lock);
    std::printf("difference: %s\n", difference.c_str());
  }
}

// Runs work(i) for i in [0, count) on the given number of threads.
template <typename Work>
void InParallel(long count, int threads, Work work) {
  std::atomic<long> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (long i = next++; i < count; i = next++) work(i);
    });
  }
  for (std::thread& t : pool) t.join();
}

}  // namespace

int main(int argc, char** argv) {
  const long randomCount = argc > 1 ? std::atol(argv[1]) : 10000000L;
  const int threads = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));

  // Near ties: 32767 binary exponents (0 for the subnormals), three digits each.
  constexpr int Digits[] = {18, 15, 17};
  std::atomic<long> hard{0}, inBand{0}, inBand17{0}, exact{0};
  std::vector<long double> nearest(3 * 32767, 1.0L);
  InParallel(3L * 32767, threads, [&](long i) {
    const int digit = Digits[i % 3];
    const numcheck::NearTies ties = numcheck::NearTiesAt(static_cast<int>(i / 3), digit);
    nearest[static_cast<std::size_t>(i)] = ties.Nearest;
    exact += ties.ExactTies;
    for (long double x : ties.Values) {
      Check(x);
      Check(-x);
    }
    hard += static_cast<long>(2 * ties.Values.size());
    // Within 2^-61 of an 18- or 17-digit tie the rounding is left to exact arithmetic.
    const bool near = ties.ExactTies > 0 || ties.Nearest < std::ldexp(1.0L, -61);
    if (digit == 18 && near) ++inBand;
    if (digit == 17 && near) ++inBand17;
  });
  long double least[3] = {1, 1, 1};
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    least[i % 3] = std::min(least[i % 3], nearest[i]);
  }
  std::printf("near ties: %ld values, %ld of them on a tie or within 2^-120; of 32767 exponents"
              " %ld have one within 2^-61 of an 18-digit tie, %ld of a 17-digit tie; nearest"
              " beyond that 2^%.1Lf (18th digit), 2^%.1Lf (17th digit), 2^%.1Lf (15th digit)\n",
              hard.load(), exact.load(), inBand.load(), inBand17.load(), std::log2(least[0]),
              std::log2(least[2]), std::log2(least[1]));

  const std::vector<long double> limits = numcheck::LimitValues();
  InParallel(static_cast<long>(limits.size()), threads, [&](long i) {
    Check(limits[static_cast<std::size_t>(i)]);
    Check(-limits[static_cast<std::size_t>(i)]);
  });
  std::printf("limits: %zu values\n", 2 * limits.size());

  constexpr long Block = 100000;
  InParallel((randomCount + Block - 1) / Block, threads, [&](long block) {
    std::mt19937_64 random(static_cast<std::uint64_t>(block) + 1);
    for (long i = block * Block; i < std::min(randomCount, (block + 1) * Block); ++i) {
      Check(numcheck::RandomValue(random));
    }
  });
  std::printf("random: %ld values\n", randomCount);
  std::printf("differences: %ld\n", Differences.load());
  return Differences == 0 ? 0 : 1;
}
