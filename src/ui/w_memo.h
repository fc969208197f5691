#pragma once
// A hidden memo: a named control that holds lines of text for other code and the tests to read,
// and is never shown. It keeps the text as it is, without the layout a text editor works out for
// every line it is given.

#include <QString>
#include <QWidget>

namespace ui {

class HiddenMemo : public QWidget {
    Q_OBJECT
public:
    explicit HiddenMemo(QWidget* parent = nullptr);
    void setPlainText(const QString& text) { m_text = text; }
    QString toPlainText() const { return m_text; }

private:
    QString m_text;
};

} // namespace ui
