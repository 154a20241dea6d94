// Reading Access (.mdb/.mde) files. libmdb runs in a helper program of ours
// (rostario_mdbread, beside the program), started with an argument list, a
// time limit and a limit on what it may write; its answer is parsed
// strictly. A damaged file, a crash, a hang or a garbled answer of the
// helper is an error for the caller with a reason, never a crash or hang
// of the program.
#pragma once

#include "platform/os/value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ros::db {

// Jet column types as the file declares them.
namespace jet {
constexpr int Bool = 0x01, Byte = 0x02, Integer = 0x03, Long = 0x04, Money = 0x05, Single = 0x06, Double = 0x07,
              DateTime = 0x08, Binary = 0x09, Text = 0x0A, Ole = 0x0B, Memo = 0x0C;
}

struct AccessColumn {
    QString name;
    int type = 0;  // a jet:: type
    int size = 0;  // bytes as declared (a Jet4 text column: twice its characters)
};

struct AccessTable {
    QString name;
    std::vector<AccessColumn> columns;
    // Values by position, rows in stored order: whole numbers, reals
    // (currency too), texts, date-times, booleans; Null kept.
    std::vector<std::vector<Value>> rows;
};

// True when the file starts as an Access database does ("Standard Jet DB"
// or "Standard ACE DB" after the first four bytes).
bool HasAccessSignature(const QString& path);

class AccessReader {
public:
    AccessReader();

    // The helper program (default: rostario_mdbread beside the program, or
    // in the build's program folder).
    void setHelper(const QString& path) { helper_ = path; }
    // Milliseconds one call may take (default 60 s).
    void setTimeLimit(int ms) { limitMs_ = ms; }
    // Bytes the helper may write for one call (default 512 MB).
    void setOutputLimit(qint64 bytes) { outputLimit_ = bytes; }

    // The user tables of the file, in catalogue order.
    bool tables(const QString& path, QStringList& out, QString* error) const;
    // One table: its columns in definition order and its rows. A table
    // whose rows read differ in number from what its definition declares
    // is refused as damaged.
    bool table(const QString& path, const QString& name, AccessTable& out, QString* error) const;

private:
    bool run(const QStringList& args, QByteArray& out, QString* error) const;

    QString helper_;
    int limitMs_ = 60000;
    qint64 outputLimit_ = 512LL * 1024 * 1024;
};

// The Jet type's name for messages and column lists (TEXT, LONG, ...).
QString JetTypeName(int type);

}  // namespace ros::db
