// Symbol visibility: every library is built with hidden visibility, so what
// crosses a library boundary is marked.
#pragma once

#define RTL_EXPORT __attribute__((visibility("default")))

// Marks a symbol that a package exports to the loader or to other packages.
#define KX_EXPORT __attribute__((visibility("default")))
