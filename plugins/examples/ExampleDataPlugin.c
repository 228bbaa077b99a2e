/*
 * An example "DATA" plug-in in plain C, for plug-in authors to read.
 *
 * It tidies the contact list: names and phone numbers that begin or end with
 * blanks lose them, all in one transaction. When it returns, the program
 * re-reads its lists, so the tidied contacts show at once. It then tells how
 * many contacts the database holds and how many it changed on standard error
 * (a real plug-in would show a window of its own instead).
 *
 * What it shows:
 *   - the exports: PluginName, PluginDescr, PluginVersion, PluginType and
 *     PluginExec, with C linkage, text as UTF-8 that stays valid while the
 *     library is loaded;
 *   - how a "DATA" plug-in finds the database: by tesmoraDatabasePath(), never
 *     by cutting the connection string apart, since a folder name may hold
 *     ";" or "=";
 *   - the second connection's duties: the file exists already (it is never
 *     created here), foreign keys are switched on, and a busy timeout lets the
 *     program's own connection finish a write instead of failing at once.
 *
 * Build it as a shared library linked with SQLite and nothing of the program:
 *   cc -shared -fPIC -fvisibility=hidden -I<program>/plugins/include \
 *      ExampleDataPlugin.c -lsqlite3 -o Plugins/ExampleDataPlugin.so
 */
#include "TesmoraPlugin.h"

#include <sqlite3.h>
#include <stdio.h>

/* The tidying statements; both leave rows without blanks at either end alone. */
static const char* const tidyStatements[] = {
    "UPDATE Customers SET Client = trim(Client) WHERE Client <> trim(Client);",
    "UPDATE Customers SET Phone = trim(Phone) WHERE Phone <> trim(Phone);",
};

const char* PluginName(void)
{
    return "Tidy contact list";
}

const char* PluginDescr(void)
{
    return "Removes blanks before and after the contacts' names and phone numbers";
}

const char* PluginVersion(void)
{
    return "Version: 1.0";
}

const char* PluginType(void)
{
    return TESMORA_TYPE_DATA;
}

/* Opens the program's database file as a second connection. NULL on failure,
 * after telling why. */
static sqlite3* openDatabase(const TesmoraConnection* connection)
{
    const char* path = tesmoraDatabasePath(connection);
    if (*path == '\0') {
        fprintf(stderr, "Tidy contact list: the program gave no database file.\n");
        return NULL;
    }
    sqlite3* db = NULL;
    /* Read and write, never create: a missing file is an error, not a new
     * empty database. */
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK) {
        fprintf(stderr, "Tidy contact list: %s\n", db != NULL ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return NULL;
    }
    /* Wait up to five seconds for the program's writes to finish. */
    sqlite3_busy_timeout(db, 5000);
    /* Deleting a contact must also delete its fields and call notes. */
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON;", NULL, NULL, NULL) != SQLITE_OK) {
        fprintf(stderr, "Tidy contact list: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return NULL;
    }
    return db;
}

static long countContacts(sqlite3* db)
{
    sqlite3_stmt* statement = NULL;
    long count = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Customers;", -1, &statement, NULL) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = (long)sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

/* Runs the tidying in one transaction: all of it lands, or none. Returns the
 * number of rows changed, or -1 after a failure (rolled back). */
static long tidy(sqlite3* db)
{
    long changed = 0;
    /* IMMEDIATE takes the write lock at once, waiting by the busy timeout,
     * rather than failing half-way through. */
    if (sqlite3_exec(db, "BEGIN IMMEDIATE;", NULL, NULL, NULL) != SQLITE_OK)
        return -1;
    for (size_t i = 0; i < sizeof tidyStatements / sizeof tidyStatements[0]; ++i) {
        if (sqlite3_exec(db, tidyStatements[i], NULL, NULL, NULL) != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK;", NULL, NULL, NULL);
            return -1;
        }
        changed += sqlite3_changes(db);
    }
    if (sqlite3_exec(db, "COMMIT;", NULL, NULL, NULL) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK;", NULL, NULL, NULL);
        return -1;
    }
    return changed;
}

bool PluginExec(void* argument)
{
    /* The program's argument; owned by the program, valid during this call. */
    const TesmoraConnection* connection = (const TesmoraConnection*)argument;
    sqlite3* db = openDatabase(connection);
    if (db == NULL)
        return false;
    const long changed = tidy(db);
    if (changed < 0)
        fprintf(stderr, "Tidy contact list: %s\n", sqlite3_errmsg(db));
    else
        fprintf(stderr, "Tidy contact list: %ld contacts, %ld names or numbers tidied.\n", countContacts(db),
                changed);
    /* Close before returning: the library is unloaded right after the call. */
    sqlite3_close(db);
    return changed >= 0;
}
