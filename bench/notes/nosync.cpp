// Preloaded by run.sh into one of the save's runs: the flushes to the disk
// (fsync, fdatasync, and sync_file_range, which starts one) return at
// once, so that the save's figure without the flush stands beside the real
// one.  Never linked into anything.
extern "C" {
int fsync(int) { return 0; }
int fdatasync(int) { return 0; }
int sync_file_range(int, long, long, unsigned) { return 0; }
}
