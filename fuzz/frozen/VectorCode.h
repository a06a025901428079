#pragma once

// Whether the SSE2 paths are built. They are where the compiler targets SSE2, unless the build
// is configured with KINSMITH_PORTABLE=ON, which builds every file with its portable path alone,
// as on a processor without SSE2. Each vector path only finds faster what its portable path
// finds; tests run both builds.
#if defined(__SSE2__) && !defined(KINSMITH_PORTABLE)
#define KINSMITH_SSE2 1
#include <emmintrin.h>
#else
#define KINSMITH_SSE2 0
#endif
