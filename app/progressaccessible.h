#ifndef PROGRESSACCESSIBLE_H
#define PROGRESSACCESSIBLE_H

// Makes a screen reader read the text of every progress bar, not only its
// number: the stage of a search, its summary, the row cap's line. The text
// is the bar's accessible description and the text of its value. Call once
// before the first bar is shown; later calls do nothing.
void installProgressBarAccessible();

#endif
