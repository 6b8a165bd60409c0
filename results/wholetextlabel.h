#ifndef WHOLETEXTLABEL_H
#define WHOLETEXTLABEL_H

#include <QLabel>

// A label for a name or a path that may be too long for it: it keeps the
// whole text, which is what a screen reader reads and what "全选" and
// "复制" copy, draws it shortened in the middle when it does not fit, and
// shows the whole text as its tool tip.
class WholeTextLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WholeTextLabel(QWidget *parent = nullptr);

    void setWholeText(const QString &text);
    // What is drawn: the text, or the text shortened in its middle.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif
