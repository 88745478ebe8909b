// SPDX-License-Identifier: GPL-3.0-or-later






#include "widgets/ab_draw.h"

#include "widgets/decimal_text.h"

#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace kuvar {

int RoundEven(double v) {
    if (!std::isfinite(v))
        return 0;
    v = std::clamp(v, -2.0e9, 2.0e9);
    return static_cast<int>(std::nearbyint(v)); // default FE_TONEAREST: ties to even
}

QColor DiagonalGradientColor(const QColor& from, const QColor& to, int d, int k) {
    auto ch = [&](int a, int b) {
        const float step = static_cast<float>(b - a) / static_cast<float>(d);
        return std::clamp(a + RoundEven(static_cast<double>(step) * k), 0, 255);
    };
    return QColor(ch(from.red(), to.red()), ch(from.green(), to.green()),
                  ch(from.blue(), to.blue()));
}

int FillDiagonalGradient(QPainter& p, const QRect& r, const QColor& from, const QColor& to) {
    const int w = r.width();
    const int c = RoundEven(0.22 * w);
    const int d = w == c ? 1 : 2 * (w - c);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k <= d; ++k) {
        p.setPen(QPen(DiagonalGradientColor(from, to, d, k), 1));
        p.drawLine(QPoint(r.left() + c + k - 1, r.top()), QPoint(r.left() - 1, r.top() + c + k));
    }
    p.restore();
    return d + 1;
}

TTurn::TTurn(QPoint centre, double angleDeg) : centre_(centre) {
    const float a = static_cast<float>(angleDeg * M_PI / 180.0);
    cos_ = std::cos(static_cast<double>(a));
    sin_ = std::sin(static_cast<double>(a));
}

QPoint TTurn::operator()(QPoint pt) const {
    const double dx = pt.x() - centre_.x();
    const double dy = pt.y() - centre_.y();
    return QPoint(centre_.x() + RoundEven(dx * cos_ - dy * sin_),
                  centre_.y() + RoundEven(dy * cos_ + dx * sin_));
}

QPoint RotatePoint(QPoint pt, QPoint centre, double angleDeg) {
    return TTurn(centre, angleDeg)(pt);
}

QPoint AnchoredTopLeft(int x, int y, toPos anchor, int tw, int th) {
    const int col = static_cast<int>(anchor) % 3;
    const int row = static_cast<int>(anchor) / 3;
    x -= col == 0 ? 0 : (col == 1 ? tw / 2 : tw);
    y -= row == 0 ? 0 : (row == 1 ? th / 2 : th);
    return QPoint(x, y);
}

int TextAdvance(const QFont& font, const QString& text) {
    // Numbers formatted anew would grow it without end: past the bound it starts over.
    constexpr qsizetype kMostTexts = 512;
    thread_local QHash<std::pair<QFont, QString>, int> advances;
    std::pair<QFont, QString> key(font, text);
    if (const auto found = advances.constFind(key); found != advances.cend())
        return *found;
    if (advances.size() >= kMostTexts)
        advances.clear();
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    advances.insert(std::move(key), advance);
    return advance;
}

void DrawAnchoredText(QPainter& p, int x, int y, toPos anchor, const QString& text) {
    const QFontMetrics fm(p.font());
    const QPoint tl = AnchoredTopLeft(x, y, anchor, TextAdvance(p.font(), text), fm.height());
    p.drawText(QPoint(tl.x(), tl.y() + fm.ascent()), text);
}

namespace {

// A turned label, shaped once: the indicator turns the same few dozen labels to a new angle at
// every repaint, and shaping each again was most of the cost of drawing them. The layout draws
// its glyphs through the same text items at the same positions as QPainter::drawText would.
struct TTurnedLabel {
    int width = 0;  // of the label in the painter's (hinted) font, which places it
    int height = 0;
    int ascent = 0;
    QTextLayout layout; // in the same font without hinting, which draws it
    qreal layoutAscent = 0;
};

struct TTurnedLabelKey {
    QString text;
    QFont font;
    int dpi = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool operator==(const TTurnedLabelKey&) const = default;
};

size_t qHash(const TTurnedLabelKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font, key.dpi, static_cast<int>(key.direction));
}

const TTurnedLabel& TurnedLabel(const QPainter& p, const QString& text) {
    // Numbers a caller formats anew could grow it without end: past the bound it starts over.
    constexpr qsizetype kMostLabels = 512;
    thread_local QHash<TTurnedLabelKey, std::shared_ptr<TTurnedLabel>> labels;
    QPaintDevice* device = p.device();
    TTurnedLabelKey key{text, p.font(), device ? device->logicalDpiY() : 0, p.layoutDirection()};
    if (const auto found = labels.constFind(key); found != labels.cend())
        return **found;
    if (labels.size() >= kMostLabels)
        labels.clear();
    auto label = std::make_shared<TTurnedLabel>();
    const QFontMetrics fm(p.font());
    label->width = TextAdvance(p.font(), text);
    label->height = fm.height();
    label->ascent = fm.ascent();
    // Hinting fits glyphs to the pixel grid, which a turned label does not follow; each new
    // angle would run the font's hinting program again (a sixth of an indicator repaint).
    QFont turned = p.font();
    turned.setHintingPreference(QFont::PreferNoHinting);
    label->layout.setText(text);
    label->layout.setFont(turned);
    QTextOption option;
    option.setTextDirection(p.layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    label->layout.setTextOption(option);
    label->layout.setCacheEnabled(true);
    label->layout.beginLayout();
    QTextLine line = label->layout.createLine();
    if (line.isValid())
        line.setNumColumns(static_cast<int>(text.size()));
    label->layout.endLayout();
    label->layoutAscent = line.isValid() ? line.ascent() : 0;
    return **labels.insert(std::move(key), std::move(label));
}

} // namespace

namespace {

// Where a label's layout is drawn, in the painter's coordinates turned about the anchor.
struct TLabelPlace {
    double turn = 0;
    QPointF at;
};

TLabelPlace PlaceLabel(const TTurnedLabel& label, toPos alignment, double angleDeg) {
    if (!std::isfinite(angleDeg))
        angleDeg = 0;
    TLabelPlace place;
    // The font turns in whole tenths of a degree.
    place.turn = std::trunc(std::fmod(angleDeg, 360.0) * 10.0) / 10.0;
    const int tw = label.width;
    const int th = label.height;
    const int col = static_cast<int>(alignment) % 3;
    const int left = col == 0 ? 0 : (col == 1 ? -(tw / 2) : -tw);
    int top = 0;
    switch (alignment) {
    case toMidLeft:
    case toMidCenter:
    case toMidRight:
        top = -(th / 2);
        break;
    case toBotCenter:
    case toBotRight:
        top = -th;
        break;
    case toBotLeft:
        top = -label.ascent;
        break;
    default:
        break;
    }
    // The line's baseline lies at the layout's ascent below the point it is drawn at.
    place.at = QPointF(left, top + label.ascent - label.layoutAscent);
    return place;
}

// A label's picture at kPictureScale times its size; `area` is the part of the layout's
// coordinates it shows, in pixels of the label.
constexpr int kPictureScale = 2;

struct TLabelPicture {
    QImage image;
    QRect area;
    // The picture, scaled down under a turn, inks as the glyphs drawn afresh do.
    bool alike = true;
};

// The sum over each colour channel of how far `image` lies from `background`.
std::array<double, 3> InkOf(const QImage& image, QRgb background) {
    std::array<double, 3> sum{};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            sum[0] += std::abs(qRed(row[x]) - qRed(background));
            sum[1] += std::abs(qGreen(row[x]) - qGreen(background));
            sum[2] += std::abs(qBlue(row[x]) - qBlue(background));
        }
    }
    return sum;
}

// Some font engines (Windows's) darken small glyphs drawn onto an opaque surface, which a
// picture drawn onto a transparent one cannot show once scaled down: such a label would look
// lighter than before. The label is drawn both ways once, turned, and compared.
bool InksAlike(const QPen& pen, const TTurnedLabel& label, const TLabelPicture& picture) {
    const QRect area = picture.area;
    const int reach = 2 * (std::abs(area.left()) + std::abs(area.top()) + area.width() +
                           area.height()) + 8;
    const QRgb background = qGray(pen.color().rgb()) > 127 ? qRgb(0, 0, 0x80) : qRgb(0xF0, 0xF0, 0xF0);
    QImage fresh(reach, reach, QImage::Format_RGB32);
    fresh.fill(background);
    QImage scaled = fresh;
    const QPointF centre(reach / 2.0, reach / 2.0);
    constexpr double kTurn = 30;
    {
        QPainter p(&fresh);
        p.setPen(pen);
        p.translate(centre);
        p.rotate(kTurn);
        label.layout.draw(&p, QPointF(0, 0));
    }
    {
        QPainter p(&scaled);
        p.translate(centre);
        p.rotate(kTurn);
        p.translate(QPointF(area.topLeft()));
        p.scale(1.0 / kPictureScale, 1.0 / kPictureScale);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QPointF(0, 0), picture.image);
    }
    const std::array<double, 3> want = InkOf(fresh, background);
    const std::array<double, 3> got = InkOf(scaled, background);
    for (int k = 0; k < 3; ++k)
        if (std::abs(got[k] - want[k]) > 0.08 * want[k] + 64)
            return false;
    return true;
}

struct TLabelPictureKey {
    TTurnedLabelKey label;
    QRgb colour = 0;
    bool operator==(const TLabelPictureKey&) const = default;
};

size_t qHash(const TLabelPictureKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.label, key.colour);
}

const TLabelPicture& LabelPicture(const QPainter& p, const QString& text,
                                  const TTurnedLabel& label) {
    constexpr qsizetype kMostPictures = 512;
    thread_local QHash<TLabelPictureKey, std::shared_ptr<TLabelPicture>> pictures;
    QPaintDevice* device = p.device();
    TLabelPictureKey key{{text, p.font(), device ? device->logicalDpiY() : 0, p.layoutDirection()},
                         p.pen().color().rgba()};
    if (const auto found = pictures.constFind(key); found != pictures.cend())
        return **found;
    if (pictures.size() >= kMostPictures)
        pictures.clear();
    auto picture = std::make_shared<TLabelPicture>();
    // The ink may reach beyond the line's box (overhangs, accents): the picture takes both and
    // a margin for the smoothing.
    QRectF ink = QFontMetricsF(label.layout.font()).boundingRect(text);
    ink.translate(0, label.layoutAscent);
    if (label.layout.lineCount() > 0)
        ink = ink.united(label.layout.lineAt(0).naturalTextRect());
    picture->area = ink.toAlignedRect().adjusted(-2, -2, 2, 2);
    picture->image = QImage(picture->area.size() * kPictureScale,
                            QImage::Format_ARGB32_Premultiplied);
    picture->image.fill(Qt::transparent);
    QPainter ip(&picture->image);
    ip.setPen(p.pen());
    ip.scale(kPictureScale, kPictureScale);
    ip.translate(-picture->area.topLeft());
    label.layout.draw(&ip, QPointF(0, 0));
    ip.end();
    picture->alike = InksAlike(p.pen(), label, *picture);
    return **pictures.insert(std::move(key), std::move(picture));
}

} // namespace

void DrawRotatedText(QPainter& p, QPoint anchor, const QString& text, toPos alignment,
                     double angleDeg) {
    const TTurnedLabel& label = TurnedLabel(p, text);
    const TLabelPlace place = PlaceLabel(label, alignment, angleDeg);
    p.save();
    p.translate(anchor);
    p.rotate(place.turn);
    label.layout.draw(&p, place.at);
    p.restore();
}

void DrawTurnedLabel(QPainter& p, QPoint anchor, const QString& text, toPos alignment,
                     double angleDeg) {
    const TTurnedLabel& label = TurnedLabel(p, text);
    const TLabelPlace place = PlaceLabel(label, alignment, angleDeg);
    // Unturned glyphs come from the font's cache: nothing to save, and exactly as before.
    const TLabelPicture* picture = place.turn == 0 ? nullptr : &LabelPicture(p, text, label);
    if (!picture || !picture->alike) {
        DrawRotatedText(p, anchor, text, alignment, angleDeg);
        return;
    }
    p.save();
    p.translate(anchor);
    p.rotate(place.turn);
    p.translate(place.at + QPointF(picture->area.topLeft()));
    p.scale(1.0 / kPictureScale, 1.0 / kPictureScale);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QPointF(0, 0), picture->image);
    p.restore();
}

QString FormatNumber(const QString& pattern, double value, QChar decimalSep) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString intPat = point < 0 ? pattern : pattern.left(point);
    const QString fracPat = point < 0 ? QString() : pattern.mid(point + 1);
    int minInt = 0;
    for (QChar ch : intPat)
        if (ch == QLatin1Char('0'))
            ++minInt;
    int decimals = 0;
    int required = 0;
    for (QChar ch : fracPat) {
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#'))
            ++decimals;
        if (ch == QLatin1Char('0'))
            required = decimals;
    }
    QString s = QString::fromStdString(FixedDecimal(value, decimals, '.'));
    if (!s.isEmpty() && !s[0].isDigit() && s[0] != QLatin1Char('-'))
        return s; // NAN, INF
    const bool neg = s.startsWith(QLatin1Char('-'));
    if (neg)
        s.remove(0, 1);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? s : s.left(dot);
    QString fp = dot < 0 ? QString() : s.mid(dot + 1);
    while (fp.size() > required && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    QString out = neg ? QStringLiteral("-") : QString();
    out += ip;
    if (!fp.isEmpty())
        out += decimalSep + fp;
    return out;
}

void FillGradHorizontal1(QPainter& p, const QRect& r, const QColor& from, const QColor& to) {
    const int h = r.height();
    if (h <= 0 || r.width() <= 0)
        return;
    const int dr = to.red() - from.red();
    const int dg = to.green() - from.green();
    const int db = to.blue() - from.blue();
    int n = std::max({std::abs(dr), std::abs(dg), std::abs(db), 1});
    n = std::min(n, h);
    const int b = h / n;
    n = std::max(h / b, 1);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    // The whole channel value is truncated, not the step alone: on a falling channel each band
    // is one level darker than from + Trunc(step) would make it.
    auto channel = [n](int from, int delta, int i) {
        return static_cast<int>(std::trunc(from + double(i) * delta / n));
    };
    for (int i = 0; i <= n; ++i) {
        const QColor c(channel(from.red(), dr, i), channel(from.green(), dg, i),
                       channel(from.blue(), db, i));
        p.fillRect(QRect(r.left(), r.top() + i * b, r.width(), b), c);
    }
    p.restore();
}

QColor BlendColor(const QColor& a, const QColor& b, int j, int n) {
    if (n <= 0)
        return b;
    auto ch = [&](int x, int y) {
        return std::clamp(x + RoundEven(double(y - x) * j / n), 0, 255);
    };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

} // namespace kuvar
