#ifndef POPUPACCESSIBLE_H
#define POPUPACCESSIBLE_H

class QMenu;
class QString;

// The toolkit leaves menus that pop up out of the application's children,
// so a screen reader walking the accessibility tree never finds them, and a
// menu without a title has no name. Once installed, the application's
// accessible children are its windows and then every menu shown.
// Call once before the first window is shown; later calls do nothing.
void installPopupMenuAccessible();

// Names a menu for a screen reader and, while it is shown, tells the
// accessibility bus that the application has it as a child.
void announcePopupMenu(QMenu *menu, const QString &name);

#endif
