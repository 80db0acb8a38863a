// The way every machine this build is for runs, as inline code, for the
// record files' helpers, which run once or more a record and do little
// work each: inline, they cost no call. SSE2 on every x86-64, the portable
// way elsewhere. Not to be included by a way built for more than the baseline:
// its inline functions would be built for that way's instructions.
#ifndef TIRMO_CPU_BASELINE_H_
#define TIRMO_CPU_BASELINE_H_

#if defined(__SSE2__)
#include "cpu/sse2/record_helpers.h"
#else
#include "cpu/portable/record_helpers.h"
#endif

namespace tirmo::cpu {

#if defined(__SSE2__)
namespace baseline = sse2;
#else
namespace baseline = portable;
#endif

}  // namespace tirmo::cpu

#endif  // TIRMO_CPU_BASELINE_H_
