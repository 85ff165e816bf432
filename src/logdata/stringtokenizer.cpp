/*
 * Splits the whole text in the constructor and stores the pieces; NextToken then hands them out by
 * index. A delimiter that is not exactly one character yields no pieces.
 */
#include "stringtokenizer.h"

namespace runscope {

TStringTokenizer::TStringTokenizer(const QString &text, const QString &delimiter)
{
    if (delimiter.size() == 1) {
        const QChar delim = delimiter.at(0);
        QString piece;
        for (QChar c : text) {
            if (c == delim) {
                tokens.append(piece);
                piece.clear();
            } else {
                piece.append(c);
            }
        }
        // A trailing delimiter leaves an empty piece here, which is dropped: "a;" gives one piece.
        if (!piece.isEmpty())
            tokens.append(piece);
    }
    count = static_cast<int>(tokens.size());
}

QString TStringTokenizer::NextToken()
{
    if (index >= count)
        return {};
    return tokens.at(index++);
}

} // namespace runscope
