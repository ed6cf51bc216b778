#pragma once

// Marks the platform layer's public functions and classes: the layer is one shared library, so
// the thread's last error and the process-wide settings are one state for every module.
#define PLATFORM_API __attribute__((visibility("default")))

// Marks an exported function of a deliverable module (extern "C", default visibility).
#define SUITE_EXPORT extern "C" __attribute__((visibility("default")))
