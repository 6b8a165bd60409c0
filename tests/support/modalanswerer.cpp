#include "modalanswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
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
    if (handlerFn)
        handlerFn(modal);
    else
        dismiss(modal);
}

bool ModalAnswerer::chooseFolder(QWidget *modal, const QString &folder)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    if (!dialog)
        return false;
    // A missing folder would make the dialog open a warning box of its own,
    // and this poll's timer does not fire again while the box waits.
    if (!QFileInfo(folder).isDir()) {
        dialog->reject();
        return true;
    }
    // Opening the folder and pressing "Choose" with nothing typed picks the
    // open folder itself (the file name field keeps focus, so selectFile()
    // would not reach it).
    dialog->setDirectory(folder);
    if (auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView")))
        view->clearSelection();
    if (auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        nameEdit->clear();
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides its override
    if (dialog->isVisible())
        dialog->reject();
    return true;
}

void ModalAnswerer::dismiss(QWidget *modal)
{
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
