// Typed look-up of a control by its window identifier over all windows of the program.
#pragma once

#include <wx/window.h>

// The window with this identifier when it exists and is a T, null otherwise.
template <class T>
T* Find(long id) {
    return dynamic_cast<T*>(wxWindow::FindWindowById(id));
}
