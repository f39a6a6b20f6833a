// Compiled, never linked, by the layering checks: PROBE_HEADER names one
// header, and the include directories are those of one layer's target.
#include PROBE_HEADER
