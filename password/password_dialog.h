// The password question of the password page: the toolkit's password dialog with a second
// field in which the password is typed again.
#pragma once

#include <wx/textdlg.h>

class wxTextCtrl;

class ConfirmedPasswordDialog : public wxPasswordEntryDialog {
public:
    ConfirmedPasswordDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                            long style);

    wxString GetConfirmation() const;
    void SetConfirmation(const wxString& text);

private:
    wxTextCtrl* confirmation_ = nullptr;
};
