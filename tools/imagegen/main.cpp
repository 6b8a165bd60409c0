// Writes icon.png (64×64), img-1.png … img-4.png (50×50) and icon-256.png into
// the folder given as the only argument. All are 8-bit RGBA PNGs. icon.ico,
// the Windows program's icon, holds the icon drawn at the sizes Windows asks
// for, each a PNG.
#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextStream>

#include <functional>

namespace {

const QColor iconBlue(0x1e, 0x6f, 0xd9);
const QColor successGreen(0x2f, 0xa8, 0x4f);
const QColor noticeOrange(0xf5, 0x9a, 0x23);
const QColor failRed(0xd9, 0x3a, 0x3a);
const char32_t searchGlyph = 0x67E5; // 查

// The size is in pixels, so a glyph takes the same share of a picture whatever the screen's DPI.
// Qt substitutes another font when this family is missing, which main() checks for.
QFont cjkFont(int pixelSize)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

QImage blankImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; this also leaves the area outside the shapes
    // transparent.
    image.fill(Qt::transparent);
    return image;
}

void drawIcon(QPainter &p, int size)
{
    // All measures scale with size: at 64 the corner radius is 10.24 and the font 46 pixels (46.08
    // rounded), at 16 the font is 12 (11.52 rounded).
    const qreal radius = size * 0.16;
    p.setPen(Qt::NoPen);
    p.setBrush(iconBlue);
    p.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
    p.setPen(Qt::white);
    p.setFont(cjkFont(qRound(size * 0.72)));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString::fromUcs4(&searchGlyph, 1));
}

void drawDisc(QPainter &p, int size, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Stays one pixel inside each edge, which leaves room for the smoothed rim: at size 50 it
    // spans 1 to 49.
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
}

QPen glyphPen(int size)
{
    return QPen(Qt::white, size * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawCheck(QPainter &p, int size)
{
    drawDisc(p, size, successGreen);
    p.setPen(glyphPen(size));
    // drawDisc() leaves its brush set, and drawPath() would fill the open path with it.
    p.setBrush(Qt::NoBrush);
    // At size 50 the stroke runs from (14, 26) down to (22, 33.5) and up to (36, 18).
    QPainterPath path(QPointF(size * 0.28, size * 0.52));
    path.lineTo(size * 0.44, size * 0.67);
    path.lineTo(size * 0.72, size * 0.36);
    p.drawPath(path);
}

void drawMark(QPainter &p, int size, const QColor &color, QChar mark)
{
    drawDisc(p, size, color);
    p.setPen(Qt::white);
    p.setFont(cjkFont(qRound(size * 0.66)));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString(mark));
}

void drawCross(QPainter &p, int size)
{
    drawDisc(p, size, failRed);
    p.setPen(glyphPen(size));
    const qreal a = size * 0.33;
    const qreal b = size * 0.67;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(a, b), QPointF(b, a));
}

// Hands draw a transparent picture through an antialiasing painter, so that PNG files and icon
// entries are drawn by the same functions at any size.
QImage drawnImage(int size, const std::function<void(QPainter &, int)> &draw)
{
    QImage image = blankImage(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, size);
    return image;
}

bool writeImage(const QString &path, int size, const std::function<void(QPainter &, int)> &draw)
{
    return drawnImage(size, draw).save(path, "PNG");
}

// An icon file: a header, one directory entry per picture, then the pictures,
// little-endian throughout. A size of 256 is written as 0.
bool writeIconFile(const QString &path, const QList<int> &sizes)
{
    // Every picture is encoded before the file is opened, as the directory needs their byte
    // counts; a failed encoding leaves an existing file untouched.
    QList<QByteArray> pictures;
    for (int size : sizes) {
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        if (!drawnImage(size, drawIcon).save(&png, "PNG"))
            return false;
        pictures.append(png.data());
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(sizes.size());
    // The first picture follows the 6-byte header and the 16-byte entries: with six sizes it
    // starts at 6 + 16 * 6 = 102.
    quint32 offset = 6 + 16 * sizes.size();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const quint8 side = sizes[i] >= 256 ? 0 : quint8(sizes[i]);
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(pictures[i].size()) << offset;
        offset += pictures[i].size();
    }
    // Raw, because << on a QByteArray would put a length before the bytes and shift every offset.
    for (const QByteArray &picture : pictures)
        out.writeRawData(picture.constData(), picture.size());
    // QFile may still hold bytes in its buffer, so a full disk can show first at flush().
    return out.status() == QDataStream::Ok && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication is built, which picks its platform then; offscreen needs no
    // display. A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    if (argc != 2) {
        err << "usage: imagegen OUTPUT_FOLDER\n";
        return 2;
    }
    // Without a CJK font the icon would silently show a missing-glyph box.
    const QFont probe = cjkFont(44);
    // QFontInfo names the font Qt really matched, not the one asked for; that font must also hold
    // the glyph itself.
    if (!QFontInfo(probe).family().contains(QStringLiteral("CJK"))
        || !QFontMetrics(probe).inFontUcs4(searchGlyph)) {
        err << "imagegen: no CJK font found (install fonts-noto-cjk)\n";
        return 1;
    }

    const QDir out(QString::fromLocal8Bit(argv[1]));
    const auto mark = [](const QColor &color, QChar c) {
        // Captured by value, since the outer lambda's parameters may be gone when the inner one
        // draws.
        return [color, c](QPainter &p, int size) { drawMark(p, size, color, c); };
    };
    // Stops at the first failure; pictures already written stay in the folder.
    const bool ok = writeImage(out.filePath("icon.png"), 64, drawIcon)
        && writeImage(out.filePath("icon-256.png"), 256, drawIcon)
        && writeImage(out.filePath("img-1.png"), 50, drawCheck)
        && writeImage(out.filePath("img-2.png"), 50, mark(noticeOrange, QLatin1Char('!')))
        && writeImage(out.filePath("img-3.png"), 50, mark(noticeOrange, QLatin1Char('?')))
        && writeImage(out.filePath("img-4.png"), 50, drawCross)
        && writeIconFile(out.filePath("icon.ico"), {16, 24, 32, 48, 64, 256});
    if (!ok) {
        err << "imagegen: cannot write into " << out.path() << "\n";
        return 1;
    }
    return 0;
}
