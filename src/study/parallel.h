// study: work split into blocks of consecutive items, computed on several threads and
// handed on in the order of the items.
//
// `produce(begin, end)` computes the items [begin, end) on any thread; `consume(result)`
// takes each block's result on the calling thread, in order, and returns false to stop.
// At most a few blocks a thread are computed ahead of the one consumed next, so the
// memory held does not grow with the number of items. With one job, or one block,
// everything runs on the calling thread. An exception of `produce` stops the work and
// is thrown again here once every thread has ended.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace korvane {

// Designs of a block: enough that a block's work dwarfs taking it, few enough that the
// blocks spread over the threads.
constexpr std::size_t kItemsPerBlock = 64;
// Blocks a thread may have computed ahead of the block consumed next: enough that a
// thread the system holds back for a while (a busy machine) does not stall the others.
constexpr std::size_t kBlocksAheadPerJob = 16;

template <class Produce, class Consume>
void forEachBlockInOrder(std::size_t count, unsigned jobs, Produce&& produce, Consume&& consume) {
  using Result = std::invoke_result_t<Produce&, std::size_t, std::size_t>;
  const std::size_t blocks = (count + kItemsPerBlock - 1) / kItemsPerBlock;
  const auto begin = [](std::size_t b) { return b * kItemsPerBlock; };
  const auto end = [count](std::size_t b) { return std::min(count, (b + 1) * kItemsPerBlock); };
  const auto onThisThread = [&] {
    for (std::size_t b = 0; b < blocks; ++b)
      if (!consume(produce(begin(b), end(b)))) return;
  };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  jobs = 1;  // a WebAssembly build without threads
#endif
  if (jobs <= 1 || blocks <= 1) return onThisThread();
  const std::size_t window = std::min<std::size_t>(blocks, kBlocksAheadPerJob * jobs);
  std::vector<std::optional<Result>> slots(window);  // block b waits in slot b % window
  std::mutex mutex;
  std::condition_variable filled;  // a block is computed, or the work stops
  std::condition_variable freed;   // a slot is free, or the work stops
  std::size_t next = 0;            // the next block to compute
  std::size_t consumed = 0;        // blocks consumed so far
  bool stop = false;
  std::exception_ptr failure;

  const auto work = [&] {
    for (;;) {
      std::size_t b = 0;
      {
        std::unique_lock lock(mutex);
        freed.wait(lock, [&] { return stop || next >= blocks || next < consumed + window; });
        if (stop || next >= blocks) return;
        b = next++;
      }
      std::optional<Result> result;
      try {
        result.emplace(produce(begin(b), end(b)));
      } catch (...) {
        const std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        filled.notify_all();
        freed.notify_all();
        return;
      }
      bool awaited = false;  // the consumer waits for this very block
      {
        const std::lock_guard lock(mutex);
        slots[b % window] = std::move(result);
        awaited = b == consumed;
      }
      if (awaited) filled.notify_one();
    }
  };

  {
    // The threads end before this block does, however it is left.
    struct Crew {
      std::vector<std::thread> threads;
      std::mutex& mutex;
      bool& stop;
      std::condition_variable& freed;
      ~Crew() {
        {
          const std::lock_guard lock(mutex);
          stop = true;
        }
        freed.notify_all();
        for (std::thread& t : threads) t.join();
      }
    } crew{{}, mutex, stop, freed};
    const std::size_t threads = std::min<std::size_t>(jobs, blocks);
    // The threads the system gives: a study goes on with fewer, or on this thread alone.
    try {
      for (std::size_t t = 0; t < threads; ++t) crew.threads.emplace_back(work);
    } catch (const std::system_error&) {
    }
    if (crew.threads.empty()) return onThisThread();

    for (std::size_t b = 0; b < blocks; ++b) {
      std::optional<Result> result;
      {
        std::unique_lock lock(mutex);
        filled.wait(lock, [&] { return stop || slots[b % window].has_value(); });
        if (!slots[b % window]) break;  // stopped by a failure
        result = std::move(slots[b % window]);
        slots[b % window].reset();
        consumed = b + 1;
      }
      // One slot is free: one producer can take one more block. Waking them all would
      // cost every waiting thread a wake-up for each block (millions with many jobs).
      freed.notify_one();
      if (!consume(std::move(*result))) break;
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace korvane
