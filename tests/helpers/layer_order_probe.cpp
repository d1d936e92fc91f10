// Built against the text layer alone: wire lies above it, so this include
// must not be found (test_layer_include_against_order_fails).
#include "wire/module_frames.h"
