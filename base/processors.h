// Whether a conversion may put part of its work on a second thread beside the caller's.
#pragma once

// True when the machine has two processors or more: on a single one a second thread would only
// take turns with the first, and cost its start and hand-overs for nothing.
bool HasSecondProcessor();
