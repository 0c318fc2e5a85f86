// Sets right-to-left layout in a dialog template resource where it lies in
// the module's memory, so that every dialog later created from it is
// mirrored for the rest of the process.
#pragma once

#include <windows.h>

namespace hm::res {

class dialog_template_patch {
public:
    // Finds the RT_DIALOG resource in the UI language's module and makes its
    // header writable; a resource shorter than its header counts as not
    // found. Call close() after every open(), found or not.
    void open(WORD id);

    bool found() const { return tmpl != nullptr; }

    // Adds WS_EX_LAYOUTRTL to an extended template (DLGTEMPLATEEX); a plain
    // DLGTEMPLATE is left as it is. Only after an open() that found the
    // template. Nothing is written when the header could not be made
    // writable.
    void set_rtl_layout();

    // Gives the header its old page protection back; the change stays.
    void close();

    // The error of the VirtualProtect that should have made the header
    // writable, 0 when it did.
    DWORD protect_error() const { return protect_error_; }

private:
    HGLOBAL resource = nullptr;
    BYTE* tmpl = nullptr;
    DWORD old_protect = 0;
    bool restore = false;  // close() writes the saved styles back; nothing sets it
    DWORD saved_style = 0;
    bool style_saved = false;
    DWORD saved_ex_style = 0;
    bool ex_style_saved = false;
    DWORD protect_error_ = 0;

    bool is_extended() const;
    SIZE_T header_size() const;
};

}  // namespace hm::res
