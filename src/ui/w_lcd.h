#pragma once
// An LCD-style number display: a fixed number of seven-segment digits, lit segments in one colour,
// unlit ones in another. Its value is a text of digits shown right-aligned; readers take the text.

#include <QColor>
#include <QWidget>

namespace ui {

class LcdDisplay : public QWidget {
    Q_OBJECT
public:
    LcdDisplay(const QString& name, int digits, QWidget* parent);

    QString value() const { return m_value; }
    void setValue(const QString& value);
    int digits() const { return m_digits; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_digits;
    QString m_value;
    QColor m_lit{0x80, 0x00, 0x80};
    QColor m_unlit{0xE7, 0xE7, 0xE7};
};

} // namespace ui
