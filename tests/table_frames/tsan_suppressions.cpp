// What ThreadSanitizer leaves out of this executable's reports (read only by
// a ThreadSanitizer build). The graphics managers take the render device's
// lock and a manager's lock in both orders when they free their entries: a
// render target's end marks its textures under the device lock, and the
// texture manager's collection ends a texture, which takes the device lock,
// under its own. Both run on the main thread when a run's managers go; the
// order is the graphics area's to settle.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() { return "deadlock:zqv::cTextureGL::~cTextureGL\n"; }
