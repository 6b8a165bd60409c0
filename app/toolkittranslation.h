#ifndef TOOLKITTRANSLATION_H
#define TOOLKITTRANSLATION_H

class QCoreApplication;

// Installs the toolkit's own Simplified Chinese texts (folder chooser,
// standard buttons, text field menus) from the copy built into the program,
// so that no dialog it draws speaks English. False when the copy is missing.
bool installToolkitTranslation(QCoreApplication *app);

#endif
