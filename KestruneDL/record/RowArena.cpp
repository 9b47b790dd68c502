/*
 * Serves each request by moving a pointer forward through the current block and starts a new block
 * when the rest is too small. What was left of the old block stays unused, and all blocks are
 * freed together.
 */
#include "RowArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace kestrunedl {

RowArena::~RowArena() {
  for (const Block& block : m_blocks) {
    if (block.mapped) {
      munmap(block.mapping, block.length);
    } else {
      ::operator delete(block.mapping);
    }
  }
}

void RowArena::AddBlock(std::size_t bytes) {
  // Blocks grow 2 KiB, 4 KiB, 8 KiB and so on to 8 MiB; a larger request gets a block of its own
  // size.
  std::size_t size = std::max(m_nextBlock, bytes);
  m_nextBlock = std::min(m_nextBlock * 2, kLargestBlock);
  Block block{nullptr, size, false};
  char* start = nullptr;
  if (size >= kHugePage) {
    size = (size + kHugePage - 1) / kHugePage * kHugePage;
    // One huge page more than the block, so that the block can start on a
    // huge page's bound.
    void* mapping = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping != MAP_FAILED) {
      block = {mapping, size + kHugePage, true};
      const auto address = reinterpret_cast<std::uintptr_t>(mapping);
      start = reinterpret_cast<char*>((address + kHugePage - 1) / kHugePage * kHugePage);
      madvise(start, size, MADV_HUGEPAGE);
    }
  }
  if (!block.mapping) {
    block = {::operator new(size), size, false};
    start = static_cast<char*>(block.mapping);
  }
  m_blocks.push_back(block);
  m_next = start;
  m_left = size;
}

void* RowArena::do_allocate(std::size_t bytes, std::size_t alignment) {
  std::lock_guard lock(m_lock);
  // Bytes up to the next aligned address, for a power-of-two alignment: address 13 with alignment
  // 8 skips 3.
  std::size_t skip = -reinterpret_cast<std::uintptr_t>(m_next) & (alignment - 1);
  if (!m_next || skip + bytes > m_left) {
    // The added alignment leaves room for the skip wherever the block starts.
    AddBlock(bytes + alignment);
    skip = -reinterpret_cast<std::uintptr_t>(m_next) & (alignment - 1);
  }
  char* at = m_next + skip;
  m_next = at + bytes;
  m_left -= skip + bytes;
  return at;
}

}  // namespace kestrunedl
