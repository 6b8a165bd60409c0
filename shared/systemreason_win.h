#ifndef SYSTEMREASON_WIN_H
#define SYSTEMREASON_WIN_H

#include "systemreason.h"

// For an HRESULT of the shell or of COM: one that wraps a Windows error as
// that error, any other in the system's words, or its code.
QString hresultReasonText(long result);

#endif
