#pragma once

#include <QString>
#include <stdexcept>

// A failure inside the wizard (the database, the export file) carrying the
// text the user is shown. Thrown by the data classes and caught by the
// wizard's handlers, never across the plug-in boundary.
class WizardError : public std::runtime_error
{
public:
    explicit WizardError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    { }

    const QString& text() const { return m_text; }

private:
    QString m_text;
};
