// A stand-in for a UI language's own module: tests load it as a data file
// for its resources (language_module.rc) and never run it.
int wmain() {
    return 0;
}
