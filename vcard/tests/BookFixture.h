#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Empty contact books (new files with the standard field types and masks),
// vCard files in a temporary folder, and every table of a book as text to
// compare two books with.
class BookFixture
{
public:
    BookFixture();

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A new, empty contact book; returns its path.
    QString newBook(const QString& name);
    QString writeFile(const QString& name, const QByteArray& bytes) const;

    // Every table of the file, a line per row, keys of rows that other rows
    // do not refer to left out (ClientParam has none; a call note's key
    // follows the order notes were written in).
    static QStringList tables(const QString& bookPath);
    static QStringList rows(const QString& bookPath, const QString& sql);

private:
    QTemporaryDir m_dir;
};
