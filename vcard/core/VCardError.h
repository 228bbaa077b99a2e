#pragma once

#include <QString>
#include <stdexcept>

namespace vcard {

// A failure of reading, mapping, importing or exporting, with the text the
// user sees. line is the physical line (1-based) of the input where the
// problem lies, 0 when none applies; the caller adds the file name.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message, int line = 0)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_line(line)
    { }

    const QString& message() const { return m_message; }
    int line() const { return m_line; }

private:
    QString m_message;
    int m_line;
};

// Thrown when the user cancels a long read, import or export; nothing has
// been changed by then.
class Cancelled : public std::runtime_error
{
public:
    Cancelled()
        : std::runtime_error("cancelled")
    { }
};

} // namespace vcard
