#include "password/password_dialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

ConfirmedPasswordDialog::ConfirmedPasswordDialog(wxWindow* parent, const wxString& message,
                                                 const wxString& caption, long style)
    : wxPasswordEntryDialog(parent, message, caption, wxEmptyString, style) {
    wxSizer* sizer = GetSizer();
    // Below the first field, in the same margins: a label and the second field.
    int index = 0;
    for (wxSizerItem* item : sizer->GetChildren()) {
        ++index;
        if (item->GetWindow() == m_textctrl) break;
    }
    const int border = wxSizerFlags::GetDefaultBorder();
    auto* label = new wxStaticText(this, wxID_ANY, "Type the password again:");
    sizer->Insert(static_cast<size_t>(index), label, 0, wxLEFT | wxRIGHT | wxTOP, 2 * border);
    confirmation_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    sizer->Insert(static_cast<size_t>(index) + 1, confirmation_, 0, wxEXPAND | wxLEFT | wxRIGHT,
                  2 * border);
    sizer->SetSizeHints(this);
    // The keyboard walks the dialog as it reads: the first field, the second, OK, Cancel.
    // Made after the buttons, the second field would otherwise come last.
    label->MoveAfterInTabOrder(m_textctrl);
    confirmation_->MoveAfterInTabOrder(label);
    wxWindow* ok = FindWindow(wxID_OK);
    wxWindow* cancel = FindWindow(wxID_CANCEL);
    if (ok && cancel) cancel->MoveAfterInTabOrder(ok);
    // Enter in the second field, where the typing ends, is OK.
    confirmation_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& /*event*/) {
        wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
        press.SetEventObject(FindWindow(wxID_OK));
        ProcessWindowEvent(press);
    });
}

wxString ConfirmedPasswordDialog::GetConfirmation() const { return confirmation_->GetValue(); }

void ConfirmedPasswordDialog::SetConfirmation(const wxString& text) {
    confirmation_->SetValue(text);
}
