// A stand-in language module: only its resources (res_language_module.rc)
// are used, by tests that load it as a data file; it is never run.

int wmain() {
    return 0;
}
