// A library that tests plant in a program's current folder: the program
// shows whether the system looked there for a library named by its bare name.

extern "C" __declspec(dllexport) int planted_library_marker() {
    return 1;
}
