#pragma once
// The memory of the records read from one result: the records, their fields
// and their texts in a few large blocks that the records share, instead of
// several allocations per row. Fresh memory costs most where it arrives a
// page at a time, so the large blocks ask for huge pages. The blocks go with
// the arena when the last record in it and its creator have let it go; until
// then nothing in it is given back (a record that grows takes new room).
#include <atomic>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <vector>

namespace kestrunedl {

class RowArena final : public std::pmr::memory_resource {
public:
  // A new arena with one reference, its creator's.
  static RowArena* Create() { return new RowArena; }
  void AddRef() { m_references.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  struct Releaser {
    void operator()(RowArena* arena) const { arena->Release(); }
  };

private:
  RowArena() = default;
  ~RowArena() override;

  struct Block {
    void* mapping;       // what to give back
    std::size_t length;  // its length
    bool mapped;         // from mmap, else from operator new
  };

  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
  // Makes a block of at least `bytes` the one to allocate from.
  void AddBlock(std::size_t bytes);

  std::atomic<int> m_references{1};
  std::mutex m_lock;  // records of one arena may grow on different threads
  std::vector<Block> m_blocks;
  char* m_next = nullptr;
  std::size_t m_left = 0;
  std::size_t m_nextBlock = kFirstBlock;

  // Blocks double from a small first one (a result of a few rows takes
  // little) up to the largest; from the huge page's size on they are mapped
  // on huge-page bounds.
  static constexpr std::size_t kFirstBlock = 2 << 10;
  static constexpr std::size_t kLargestBlock = 8 << 20;
  static constexpr std::size_t kHugePage = 2 << 20;
};

// A reference that lets its arena go at scope end.
using RowArenaHold = std::unique_ptr<RowArena, RowArena::Releaser>;

}  // namespace kestrunedl
