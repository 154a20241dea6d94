// The one exception type of the program. Where an error "reaches the
// caller", it is thrown as a RosError; every command handler catches it at
// the top and shows "number description".
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace ros {

// What the call behind a fault of a file did to it: read it, or wrote it
// (a write, a sync, a truncation, a removal, or a statement that changes
// it); Unknown where the error does not tell.
enum class FileAccess { Unknown, Read, Write };

class RosError : public std::exception {
public:
    RosError(long number, const QString& description, const QString& source = QString())
        : number_(number), description_(description), source_(source),
          what_((QString::number(number) + QLatin1Char(' ') + description).toStdString())
    {
    }
    long number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    // "number description", the form every error box shows.
    QString text() const { return QString::number(number_) + QLatin1Char(' ') + description_; }
    const char* what() const noexcept override { return what_.c_str(); }
    // Set where the error is raised: whether the failing call read its file
    // or wrote it.
    FileAccess access() const { return access_; }
    RosError& setAccess(FileAccess a)
    {
        access_ = a;
        return *this;
    }
    // Set where the error is raised: the file the failing call was on
    // (empty where the error names none). A box that tells the error names
    // this file, never the one in use when it is shown.
    const QString& file() const { return file_; }
    RosError& setFile(const QString& f)
    {
        file_ = f;
        return *this;
    }

private:
    long number_;
    QString description_;
    QString source_;
    std::string what_;
    FileAccess access_ = FileAccess::Unknown;
    QString file_;
};

// Error numbers the program raises itself (the runtime's numbers where one
// fits, else in the user range).
namespace err {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long FileAlreadyExists = 58;
constexpr long DiskFull = 61;
constexpr long PermissionDenied = 70;
constexpr long PathNotFound = 76;
constexpr long ObjectRequired = 424;
constexpr long ApplicationDefined = 1004;  // workbook macro and range failures
constexpr long Database = 3000;            // database engine errors: 3000 + engine code
constexpr long NotBuilt = 32000;           // a feature that is not part of this build yet
}  // namespace err

}  // namespace ros
