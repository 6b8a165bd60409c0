#include "notice.h"

#include "appidentity.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

namespace {

QString picturePath(const QString &kind)
{
    if (kind == QLatin1String("success"))
        return QStringLiteral(":/icons/images/img-1.png");
    if (kind == QLatin1String("information"))
        return QStringLiteral(":/icons/images/img-2.png");
    if (kind == QLatin1String("question"))
        return QStringLiteral(":/icons/images/img-3.png");
    if (kind == QLatin1String("fail"))
        return QStringLiteral(":/icons/images/img-4.png");
    return QString();
}

// A run of text without a blank (a path, mostly) longer than this is shown
// shortened in the middle: a path 20,000 folders deep made a box taller than
// any screen, its button out of reach.
const qsizetype longestRun = 300;
// What stays of such a run on either side of the "…": the top folders and
// the file's own name.
const qsizetype keptEachSide = 120;

// The end of a part that does not split a character of two UTF-16 units.
qsizetype cutAt(const QString &text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at - 1 : at;
}

QString shortenedRun(const QString &run)
{
    const qsizetype head = cutAt(run, keptEachSide);
    const qsizetype tail = cutAt(run, run.size() - keptEachSide);
    return run.left(head) + QChar(0x2026) + run.mid(tail);
}

// The text with each overlong run shortened in the middle.
QString shortenedText(const QString &text)
{
    QString shown;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        const bool blank = text.at(start).isSpace();
        while (end < text.size() && text.at(end).isSpace() == blank)
            ++end;
        const QString run = text.mid(start, end - start);
        shown += !blank && run.size() > longestRun ? shortenedRun(run) : run;
        start = end;
    }
    return shown;
}

} // namespace

int showNotice(const QString &title, const QString &text, const QString &kind)
{
    const QString picture = picturePath(kind);
    if (picture.isEmpty())
        return 0;

    QMessageBox box;
    box.setWindowFlags(Qt::WindowCloseButtonHint);
    box.setWindowIcon(QIcon(appIdentityValue(QStringLiteral("headIcon"))));
    box.setIconPixmap(QPixmap(picture));
    if (kind == QLatin1String("information")) {
        box.setStandardButtons(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
    } else if (kind == QLatin1String("question")) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    }
    box.setWindowTitle(title);
    // Messages may quote paths, which are never markup.
    box.setTextFormat(Qt::PlainText);
    // Shortened without a details button: an "information" box has only
    // its one "确定".
    box.setText(shortenedText(text));
    return box.exec();
}
