// The leak checker's view of the chart tests (read only in sanitizer builds).
//
// fontconfig, which cairo's text goes through, keeps its font caches for the whole
// process and never frees them: a bounded, one-time amount (the same after 2 charts
// as after 10), not a leak of ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
