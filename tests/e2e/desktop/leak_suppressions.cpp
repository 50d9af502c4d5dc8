// What the toolkits keep for the life of the process (font caches, the JavaScript engine's
// tables) is not a leak of the shell's; every other allocation is still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libjavascriptcoregtk-4.1.so\n"
         "leak:libwebkit2gtk-4.1.so\n";
}
