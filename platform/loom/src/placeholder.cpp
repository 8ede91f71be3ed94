namespace kx { int loomPlaceholder() { return 0; } }
