// The once-only start-up of a program built on the library: the process stage
// (error mode, global locale) and the application stage (Common Controls 6,
// the application id, this process in the instance count, the COM error
// handler). A program that links the `hm_startup` object runs both before
// its entry point, after the guards that the object sets up before every
// initialiser; a failure shows "Initialization Error" and ends the process
// with exit code -11.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>

namespace hm::app {

// Run the stage once (later calls only answer true); a stage that fails
// ends the process and does not return.
bool ensure_process_initialized();
// Runs the process stage first.
bool ensure_application_initialized();

// The stages themselves, for the two functions above only.
bool initialize_process();
bool init_global_locale();
void initialize_application();

// Comctl32's version as major << 16 | minor (6.0 is 0x60000); 0 when it cannot be read.
std::uint32_t comctl32_version();

// Turns an error of the COM support classes into std::system_error.
[[noreturn]] void WINAPI com_error_handler(HRESULT hr, IErrorInfo* info);

}  // namespace hm::app
