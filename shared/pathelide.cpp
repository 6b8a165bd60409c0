#include "pathelide.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

const QChar ellipsis(0x2026);

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Where the last count parts of path begin, at the separator before them;
// -1 where the path has fewer.
qsizetype tailStart(const QString &path, int count)
{
    qsizetype at = path.size();
    // A trailing separator belongs to the last part.
    if (at > 0 && isSeparator(path.at(at - 1)))
        --at;
    for (; count > 0; --count) {
        do
            --at;
        while (at >= 0 && !isSeparator(path.at(at)));
        if (at <= 0)
            return -1;
    }
    return at;
}

// How many characters there are up to the end of the first part, the
// root's separator included ("/home", "C:/Users", "//server/share").
qsizetype firstPartLength(const QString &path)
{
    qsizetype at = 0;
    while (at < path.size() && isSeparator(path.at(at)))
        ++at;
    // "C:" is no part of its own.
    if (at + 1 < path.size() && path.at(at + 1) == QLatin1Char(':')) {
        at += 2;
        while (at < path.size() && isSeparator(path.at(at)))
            ++at;
    }
    while (at < path.size() && !isSeparator(path.at(at)))
        ++at;
    return at;
}

// The longest start of path, up to limit characters, that fits before
// the ellipsis and tail; never cuts a surrogate pair.
qsizetype fittingStart(const QFontMetrics &metrics, const QString &path, qsizetype limit,
                       const QString &tail, int width)
{
    const auto fits = [&](qsizetype length) {
        return metrics.horizontalAdvance(path.left(length) + ellipsis + tail) <= width;
    };
    if (!fits(0))
        return -1;
    qsizetype low = 0; // fits
    qsizetype high = limit + 1;
    while (high - low > 1) {
        const qsizetype mid = (low + high) / 2;
        (fits(mid) ? low : high) = mid;
    }
    if (low > 0 && low < path.size() && path.at(low).isLowSurrogate())
        --low;
    return low;
}

} // namespace

QString elidedPath(const QFontMetrics &metrics, const QString &path, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    // First the folder and the name kept whole behind the start; where that
    // leaves no room for the path's first part, the name alone.
    for (const int parts : {2, 1}) {
        const qsizetype start = tailStart(path, parts);
        if (start < 0)
            continue;
        const QString tail = path.mid(start);
        const qsizetype head = fittingStart(metrics, path, start - 1, tail, width);
        if (head >= qMin(firstPartLength(path), start - 1))
            return path.left(head) + ellipsis + tail;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

void elidePathText(QStyleOptionViewItem *option)
{
    const QWidget *widget = option->widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The room QCommonStyle gives the text inside its rectangle.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, option, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    option->text = elidedPath(option->fontMetrics, option->text, textRect.width() - 2 * margin);
}

void PathItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    elidePathText(&shown);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, widget);
}
