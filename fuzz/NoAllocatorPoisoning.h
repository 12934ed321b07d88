//===- NoAllocatorPoisoning.h - Unpoisoned allocators -----------*- C++ -*-===//
//
// Included before every instrumented source. Under AddressSanitizer LLVM's
// inline allocator code poisons memory it hands back or has not handed out
// yet, and expects every user of the same allocator to unpoison what it
// allocates. libMLIR.so is not instrumented and never unpoisons, so memory
// the library's inline copies poisoned in a context's allocators would later
// be reported when libMLIR.so allocates it. The declarations come first, so
// that this macro makes the poisoning a no-op without hiding them.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_FUZZ_NOALLOCATORPOISONING_H
#define SSP_FUZZ_NOALLOCATORPOISONING_H

#include <sanitizer/asan_interface.h>

#define __asan_poison_memory_region(addr, size) ((void)(addr), (void)(size))

#endif // SSP_FUZZ_NOALLOCATORPOISONING_H
