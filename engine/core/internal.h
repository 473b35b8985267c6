// Functions that only the engine's own layers call are kept out of the library's exported
// symbols: the library's interface stays what its callers already link against.
#pragma once

#define ENGINE_INTERNAL __attribute__((visibility("hidden")))
