#include "winedrive.h"

// No wine here to map a drive: the tests that need one skip.

WineDrive::WineDrive(unsigned int, const QString &) {}

WineDrive::~WineDrive() = default;
