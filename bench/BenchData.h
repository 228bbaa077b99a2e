#pragma once

#include <QString>

// The benchmark database: N contacts, 20 field types, 10 values and 5 call
// notes per contact. The benchmark makes it once and reuses it; a file it
// did not make itself is never deleted or changed.
namespace BenchData {

// The file the benchmark uses when no path is given: one per size, in the
// user's cache folder.
QString defaultPath(int contacts);

// Makes the database at path when nothing is there; reuses it when it is a
// benchmark database of that many contacts. Throws UserError, naming the
// file, when something else is there: a file of another kind or size is left
// as it is.
void ensure(const QString& path, int contacts);

} // namespace BenchData
