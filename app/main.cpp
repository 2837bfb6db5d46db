// The program's entry point decides whether the trace is shown on the terminal (--trace or
// PVCONV_TRACE) and hands control to the toolkit, which creates the one VOVApp, runs its
// OnInit and then the main loop.
#include <cstdlib>

#include "app/vov_app.h"
#include "ui/terminal_trace.h"

wxIMPLEMENT_APP_NO_MAIN(VOVApp);

int main(int argc, char** argv) {
    wxDISABLE_DEBUG_SUPPORT();
    ShowTraceOnTerminal(TraceRequested(argc, argv, std::getenv("PVCONV_TRACE")));
    return wxEntry(argc, argv);
}
