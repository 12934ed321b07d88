//===- access-trace.h - Marked memory accesses of the loop kernels --------===//
//
// The kernels mark each array access, R(element) for a read and
// W(element, value) for a write, and the body of each innermost loop with
// ITER(outer counters...). Compiled normally the marks are the plain C
// expressions and nothing else; compiled with SSP_TRACE each access reports
// its address and source line, and each iteration the run of the loop it
// belongs to, so that a run on small sizes shows every pair of accesses to
// one element and how many iterations apart they are.
//
// One read per line and one write per line: an access is known by its
// function, line and kind, as the imported operations are by their
// locations.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_BENCH_KERNELS_ACCESS_TRACE_H
#define SSP_BENCH_KERNELS_ACCESS_TRACE_H

#ifdef SSP_TRACE

void ssp_trace_access(const void *address, const char *function, int line,
                      int writes);
int ssp_trace_enter(const char *function, int line, const long *outer,
                    int count);
void ssp_trace_leave(int *context);

#define R(element)                                                             \
  (*(ssp_trace_access(&(element), __func__, __LINE__, 0), &(element)))
#define W(element, value)                                                      \
  ({                                                                           \
    __typeof__(element) ssp_value_ = (value);                                  \
    ssp_trace_access(&(element), __func__, __LINE__, 1);                       \
    (element) = ssp_value_;                                                    \
  })
#define ITER(...)                                                              \
  int ssp_context_ __attribute__((cleanup(ssp_trace_leave))) =                 \
      ssp_trace_enter(                                                         \
          __func__, __LINE__, (const long[]){0, __VA_ARGS__} + 1,              \
          (int)(sizeof((const long[]){0, __VA_ARGS__}) / sizeof(long)) - 1);   \
  (void)ssp_context_

#else

#define R(element) (element)
#define W(element, value) ((element) = (value))
#define ITER(...)

#endif

#endif // SSP_BENCH_KERNELS_ACCESS_TRACE_H
