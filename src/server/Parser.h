#pragma once
// TParser: splits a text at a separator text.

#include <QString>
#include <QStringList>

class TParser {
public:
    TParser() = default;

    QString DividingString() const { return DivStr; }
    void setDividingString(const QString& value) { DivStr = value; }

    // When false the separator is found regardless of the case of ASCII letters a-z.
    bool CaseSensitive() const { return CS; }
    void setCaseSensitive(bool value) { CS = value; }

    // Writing the text performs the split and replaces Strings(). Two separators in a row give an
    // empty piece, a leading separator an empty first piece, a trailing one no empty last piece.
    // An empty DividingString is never found (the whole text is one piece; an empty text none).
    void setStringToParse(const QString& value);
    void StringToParse(const QString& value) { setStringToParse(value); }

    const QStringList& Strings() const { return FStrings; }

private:
    QString DivStr;
    bool CS = false;
    QStringList FStrings;
};
