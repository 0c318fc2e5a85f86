// The guards of a program that runs elevated, set up before anything else of
// the program runs. Compiled into each such program as an object of its own:
// from an archive it would be left out, as nothing refers to it.
//
// C++ initialisers run in link order, from the last object linked to the
// first, so an ordinary initialiser of the program would run after those of
// the run-time library, Boost and the support library, any of which could
// one day load a library or open a file. The C run-time instead calls the
// entries of the sections .CRT$XIA to .CRT$XIZ, in the order of their names,
// before every C++ initialiser and before it reads the command line; its own
// set-up is .CRT$XIAA, so this entry comes right after it.

#include "hm/sec/dll_search.hpp"
#include "hm/sec/redirection_trust.hpp"

namespace {

// Neither call needs anything of the run-time: both only look a function of
// kernel32 up and call it, and neither throws.
int __cdecl set_up_process_guards() {
    hm::sec::restrict_dll_search();
    hm::sec::enforce_redirection_trust();
    return 0;
}

}  // namespace

extern "C" __attribute__((section(".CRT$XIB"), used)) int(__cdecl* const hm_process_guards_entry)() =
    set_up_process_guards;
