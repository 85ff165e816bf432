#pragma once
// Splits a text at a one-character delimiter once, then hands the pieces out in order.
// A delimiter at the start gives an empty first piece, two in a row an empty piece
// between them, one at the end no empty last piece.

#include <QString>
#include <QStringList>

namespace runscope {

class TStringTokenizer {
public:
    TStringTokenizer(const QString &text, const QString &delimiter);

    bool HasMoreTokens() const { return index < count; }
    // The next piece; an empty text once none is left.
    QString NextToken();

    int Count() const { return count; }

private:
    QStringList tokens;
    int count = 0;
    int index = 0;
};

} // namespace runscope
