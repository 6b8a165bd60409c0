#ifndef MODALANSWERER_H
#define MODALANSWERER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

// Answers modal boxes and dialogs so no test waits for a person. While armed
// it polls QApplication::activeModalWidget() and hands each new modal widget
// to the handler, which records what it needs and closes it (e.g. presses a
// button). Texts of every QMessageBox seen are recorded in order.
class ModalAnswerer : public QObject
{
public:
    using Handler = std::function<void(QWidget *modal)>;

    explicit ModalAnswerer(QObject *parent = nullptr);

    // Handler for the next modal widgets; without one, message boxes get
    // their first button pressed and dialogs are rejected.
    void setHandler(const Handler &handler) { handlerFn = handler; }
    QStringList seenTexts() const { return texts; }
    QStringList seenTitles() const { return titles; }
    int seenCount() const { return texts.size(); }
    void clear() { texts.clear(); titles.clear(); }

    // Presses the button with this text on a QMessageBox or any dialog.
    static bool pressButton(QWidget *modal, const QString &text);
    // Chooses `folder` in a (non-native) QFileDialog and accepts it; returns
    // false, leaving the widget alone, when `modal` is no file dialog. A
    // missing folder, or one the dialog refuses, rejects the dialog instead.
    static bool chooseFolder(QWidget *modal, const QString &folder);
    // What happens to a modal widget when no handler is set.
    static void dismiss(QWidget *modal);

private:
    void poll();

    QTimer timer;
    Handler handlerFn;
    QStringList texts;
    QStringList titles;
};

#endif
