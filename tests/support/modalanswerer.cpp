#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
{
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer.start();
}

bool ModalAnswerer::pressButton(QWidget *modal, const QString &text)
{
    const auto buttons = modal->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text && button->isVisible()) {
            button->click();
            return true;
        }
    }
    return false;
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    // A box may stay active for one poll after the handler closed it.
    static QPointer<QWidget> lastHandled;
    if (lastHandled == modal)
        return;
    lastHandled = modal;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        texts << box->text();
        titles << box->windowTitle();
    } else {
        titles << modal->windowTitle();
        texts << QString();
    }
    if (handlerFn) {
        handlerFn(modal);
        return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        const auto buttons = box->buttons();
        if (!buttons.isEmpty())
            buttons.first()->click();
        else
            box->close();
    } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}
