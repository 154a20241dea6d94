// How the program's values are stored in the database and read back: the
// field kinds taken from declared column types, the declared text length,
// the stored forms of dates and times, YesNo as -1/0, and quoting of
// identifiers. Every read and write of the database layer goes through
// these few functions, so that each kind is stored in exactly one way.
#pragma once

#include "platform/os/value.h"

#include <QDateTime>
#include <QString>

struct sqlite3_stmt;

namespace ros::db {

// What a column holds, from its declared type.
enum class FieldType {
    Unknown,   // no declared type (an expression): taken from the stored value
    Integer,   // INTEGER, LONG, SHORT, BYTE, COUNTER, ...
    Real,      // REAL, DOUBLE, SINGLE, FLOAT, CURRENCY, NUMERIC, DECIMAL
    Text,      // TEXT, VARCHAR, CHAR, MEMO, ...
    YesNo,     // YESNO, BOOLEAN, BIT: stored -1/0, non-zero reads as true
    Date,      // DATE: yyyy-MM-dd (a time, when there is one, is kept)
    DateTime,  // DATETIME, TIMESTAMP: yyyy-MM-dd HH:mm:ss
    Time,      // TIME: HH:mm:ss
    Blob,
};

// The kind of a declared type (compared without regard to case).
FieldType fieldTypeOf(const QString& declType);
// The declared length of a text column: 50 for TEXT(50), VARCHAR(50),
// CHAR(50), NVARCHAR(50); 0 when the type declares none.
int declaredLength(const QString& declType);
// The same, of a type already read as `type`.
int declaredLength(const QString& declType, FieldType type);
// A text of no declared length (LONGTEXT, MEMO, TEXT): a long text.
bool isLongTextType(const QString& declType);

// The stored form of a date and time, the one helper for every write:
// a time on the base date 1899-12-30 is a time of day "HH:mm:ss"; midnight
// is a date alone "yyyy-MM-dd"; anything else "yyyy-MM-dd HH:mm:ss".
// A TIME column always gets "HH:mm:ss", a DATETIME column always the
// full form.
QString storedForm(const QDateTime& dt, FieldType type = FieldType::Date);
// Read a stored form back (any of the three forms; a time alone gives a
// time of day on the base date). ok = false when the text is none of them.
QDateTime parseStored(const QString& text, bool* ok = nullptr);

// Convert a value for a column of the given kind, as it will be stored and
// read back: a date text becomes a date, true becomes YesNo true, a number
// for a text column becomes its text. Empty becomes Null. Throws a
// RosError (type conversion) when the value cannot be stored in that kind,
// and (field too small) when a text is longer than maxLength characters
// (0 = no limit). `column` names the field in the error message.
Value normalise(const Value& v, FieldType type, int maxLength, const QString& column);

// Bind a value to parameter index (1-based) of a statement: Empty and Null
// as NULL, true/false as -1/0, dates in their stored form. Returns the
// engine's result code.
int bindValue(sqlite3_stmt* stmt, int index, const Value& v, FieldType type = FieldType::Unknown);
// Read column i of the current row as a value of the given kind; NULL
// gives Null, a date text gives a date, YesNo gives a Bool.
Value readValue(sqlite3_stmt* stmt, int i, FieldType type);

// An identifier in double quotes, inner quotes doubled: "T_設定値".
QString quoteIdent(const QString& name);

}  // namespace ros::db
