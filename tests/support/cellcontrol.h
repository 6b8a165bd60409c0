#ifndef CELLCONTROL_H
#define CELLCONTROL_H

#include <QString>

class ResultsView;

// The text of a results cell as the table shows it: path, file name, time,
// "查看", "移入回收站"; empty for the lock box and for cells not there.
QString resultCellText(const ResultsView *table, int row, int column);

// The lock box, details or trash button drawn in a cell of a results table,
// read and worked as the user sees and works it: a click is a press and a
// release of the left mouse button on the control.
class CellControl
{
public:
    CellControl() = default;
    CellControl(ResultsView *table, int row, int column);

    // The cell exists and shows a control.
    explicit operator bool() const;
    // So that a control reads like the widget it stands for.
    const CellControl *operator->() const { return this; }

    // The lock box: its row is locked.
    bool isChecked() const;
    // The trash button: it can be pressed (always true for the others).
    bool isEnabled() const;
    // "查看" or "移入回收站"; empty for the lock box.
    QString text() const;
    // Scrolls the control into view in a shown table, then clicks it.
    void click() const;

private:
    ResultsView *table = nullptr;
    int row = -1;
    int column = -1;
};

#endif
