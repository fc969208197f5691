#include "w_lcd.h"

#include <QPainter>

namespace ui {
namespace {

// Segments a..g of the digits 0-9 (bit 0 = a, top; clockwise; bit 6 = g, middle).
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
constexpr unsigned char kMinus = 0x40;

void DrawDigit(QPainter& p, const QRectF& r, unsigned char lit, const QColor& on, const QColor& off)
{
    const qreal x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom(), ym = r.center().y();
    const QLineF seg[7] = {{x0, y0, x1, y0}, {x1, y0, x1, ym}, {x1, ym, x1, y1}, {x0, y1, x1, y1},
                           {x0, ym, x0, y1}, {x0, y0, x0, ym}, {x0, ym, x1, ym}};
    for (int s = 0; s < 7; ++s) {
        p.setPen(QPen((lit >> s) & 1 ? on : off, qMax<qreal>(1.0, r.width() / 4.0), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(seg[s]);
    }
}

} // namespace

LcdDisplay::LcdDisplay(const QString& name, int digits, QWidget* parent)
    : QWidget(parent), m_digits(qMax(1, digits)), m_value(QStringLiteral("0"))
{
    setObjectName(name);
}

void LcdDisplay::setValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void LcdDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal cell = qreal(width()) / m_digits;
    const qreal pad = qMax<qreal>(1.0, cell / 5.0);
    const QString shown = m_value.right(m_digits);
    const int first = m_digits - int(shown.size());
    for (int d = 0; d < m_digits; ++d) {
        unsigned char lit = 0;
        if (d >= first) {
            const QChar c = shown[d - first];
            if (c.isDigit())
                lit = kSegments[c.digitValue()];
            else if (c == QLatin1Char('-'))
                lit = kMinus;
        }
        const QRectF r(d * cell + pad, 1.0, cell - 2 * pad, height() - 2.0);
        DrawDigit(p, r, lit, m_lit, m_unlit);
    }
}

} // namespace ui
