#pragma once
// A failure of the run index: a source that cannot be read, a database that cannot be
// opened or written, a filter that does not parse. The text is shown to the user as it is.

#include <QString>

#include <stdexcept>

namespace runscope::index {

class IndexError : public std::runtime_error {
public:
    explicit IndexError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace runscope::index
