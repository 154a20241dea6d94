// A writer of small Access (Jet4) database files for the tests of the Access
// reader: one table definition page per table, no indexes, the rows on as
// many data pages as they need, usage maps on page 1, the catalogue
// (MSysObjects) at page 2. Nothing here is used by the program itself.
#pragma once

#include "platform/os/value.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace ros::mdbgen {

// The column kinds the writer knows, with their Jet type codes.
enum class JetType : std::uint8_t {
    Bool = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Money = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
};

struct Column {
    QString name;
    JetType type = JetType::Long;
    int size = 0;  // characters of a text column (1..255)
};

struct Table {
    QString name;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;  // Null for an empty field
};

// The file, or an empty array and the reason in *error.
QByteArray WriteJet4(const std::vector<Table>& tables, QString* error);

// The tables of a readable source (see tests/data/access/README.md); a
// variant names its base source in `folder`.
bool ReadSource(const QByteArray& json, const QString& folder, std::vector<Table>& tables, QString* error);

}  // namespace ros::mdbgen
