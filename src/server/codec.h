#pragma once
// Request keys and answer decoding. Texts are sequences of 16-bit code units (QString).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace server {

// Output unit i = low byte of text[i] XOR low byte of key[i mod key.size()]; units are 0..255.
// The high byte of every input unit is dropped. An empty key gives an empty text.
QString XorWithKey(const QString& text, const QString& key);

// Two upper-case hexadecimal digits per code unit (code units are expected below 256; only the
// low byte is written).
QString ToHexText(const QString& text);

// ToHexText(XorWithKey(plain, key)).
QString MakeRequestKey(const QString& plain, const QString& key);

// Pairs of hexadecimal digits (either case) back to code units; an odd last character is ignored.
// nullopt when any pair is not two hexadecimal digits.
std::optional<QString> FromHexText(const QString& text);

// XorWithKey(FromHexText(line), key); nullopt where FromHexText fails.
std::optional<QString> ReadAnswerLine(const QString& line, const QString& key);

// Decodes UTF-8 held one byte per code unit. One- to three-byte sequences only; any unit from 0x80
// starts a sequence (three bytes when bit 5 is set, else two). Never fails: a truncated or broken
// sequence ends the text at the last complete character.
QString DecodeUtf8Text(const QString& bytes);

// The splitter at single characters (search::SplitAtChars): separators extended by NUL, CR, LF,
// ' and "; skip set extended by CR and LF; quoted stretches are not split; empty pieces are dropped.
// Appends to `list` (not cleared) and returns the number of pieces appended.
int SplitAtChars(QStringView seps, QStringView skip, const QString& text, QStringList& list);

// Decodes text in the Korean Windows code page (949: EUC-KR with the extended Hangul of the
// unified code), strictly: nullopt when any byte sequence is not a character of that code page or
// the text ends inside one. Uses Qt's decoder when this build has one that decodes the extension
// and reports such sequences (checked once, at the first call), otherwise the C library's iconv.
std::optional<QString> DecodeKoreanCodePage(const QByteArray& bytes);

// Every blank (U+0020) removed.
QString RemoveBlanks(const QString& text);

// Lenient integer reading of a service value: decimal only (search::TryParseInt), `fallback` when
// the text is not such an integer ("+5", "$1F", "0x20" and "5 " give the fallback).
int ToIntDef(const QString& text, int fallback);

} // namespace server
