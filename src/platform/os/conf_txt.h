// Reader of Conf.txt in the program folder: lines of a key, "=" and a
// value. Lines end in CR LF, LF or CR; the file is UTF-8 (with or without a
// byte-order mark) when its bytes are valid UTF-8, else CP932. Keys are
// compared without regard to case; unknown keys are kept but ignored by
// callers; lines without "=" are skipped.
#pragma once

#include <QHash>
#include <QString>

namespace ros {

class ConfTxt {
public:
    ConfTxt() = default;
    static ConfTxt fromText(const QString& text);
    // A missing or unreadable file gives an empty set of keys; one that
    // is no regular file or too large to read whole (see small_file.h) is
    // not read, and error() says why.
    static ConfTxt read(const QString& path);

    bool contains(const QString& key) const { return values_.contains(key.toLower()); }
    QString value(const QString& key, const QString& fallback = QString()) const;
    bool exists() const { return exists_; }
    // Why the file was not read ("" when it was, or when there is none).
    const QString& error() const { return error_; }

private:
    QHash<QString, QString> values_;
    bool exists_ = false;
    QString error_;
};

// Split a text into lines at CR LF, LF or CR.
QStringList splitLines(const QString& text);

}  // namespace ros
