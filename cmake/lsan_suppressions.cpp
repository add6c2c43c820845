// Built into every executable that runs under LeakSanitizer: CLN (the
// numbers of GiNaC) allocates the string of its default print flags once, as
// its library starts, and never frees it (26 bytes, lost to no code of ours).
// LeakSanitizer's fast unwinding stops in CLN (built without frame
// pointers), so the suppression names the library (a static build: its
// namespace); valgrind's, with whole stacks, names the function
// (tools/valgrind.supp).
extern "C" const char* __lsan_default_suppressions() { return "leak:libcln.so\nleak:cln::\n"; }

// The suppression is reported on standard error, which the transcripts hold to be empty.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
