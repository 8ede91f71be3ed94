/* The library the dlopen debuggee loads. */
int plug_value(void) { return 42; }
