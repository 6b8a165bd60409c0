#ifndef SAVEDIALOGEXTENSION_H
#define SAVEDIALOGEXTENSION_H

// Whether the save dialog the program shows adds the chosen type's
// extension to a name that already ends in another: the Windows shell's own
// dialog does, the toolkit's does not. One file per platform.
bool saveDialogAddsExtension();

#endif
