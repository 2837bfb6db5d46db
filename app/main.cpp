// The program's entry point hands control to the toolkit, which creates the one VOVApp,
// runs its OnInit and then the main loop.
#include "app/vov_app.h"

wxIMPLEMENT_APP(VOVApp);
