// Qt's warnings while a test runs (Qt tells a misuse it survives, such as
// an item view's "called with an editor that does not belong to this
// view", only as a warning). One collector at a time.
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace ros::test {

class QtWarnings {
public:
    QtWarnings() : previous_(qInstallMessageHandler(keep)) { current() = this; }
    ~QtWarnings()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    // The warnings that contain text.
    QStringList containing(const QString& text) const { return all.filter(text); }

    QStringList all;

private:
    static QtWarnings*& current()
    {
        static QtWarnings* c = nullptr;
        return c;
    }
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (current() && type != QtDebugMsg && type != QtInfoMsg) current()->all.append(text);
    }
    QtMessageHandler previous_;
};

}  // namespace ros::test
