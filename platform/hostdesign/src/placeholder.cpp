namespace kx { int hostdesignPlaceholder() { return 0; } }
