// How a fuzz target reports a broken invariant: one line on standard error
// naming the check and where it stands, then abort(), which libFuzzer and
// the replay driver both take as a crash of the input. Header-only; any
// thread.
#pragma once

#include <cstdio>
#include <cstdlib>

// Variadic so a condition may hold unbracketed commas.
#define VOREL_FUZZ_CHECK(...)                                                                  \
  do {                                                                                         \
    if (!(__VA_ARGS__)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #__VA_ARGS__); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (false)
