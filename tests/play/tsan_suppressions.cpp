// What ThreadSanitizer leaves out of this executable's reports (read only by
// a ThreadSanitizer build): Mesa's software rasteriser, built without the
// sanitizer, destroys its own mutexes on the main thread after its worker
// threads last took them, which the sanitizer cannot order.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }
