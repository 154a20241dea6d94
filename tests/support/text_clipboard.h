// A clipboard that holds one text, for the tests and benchmarks that paste.
#pragma once

#include "common/clipboard.h"

#include <QString>

namespace ros::test {

class TextClipboard final : public ClipboardAccess {
public:
    QString content;
    bool text(QString* out) override
    {
        *out = content;
        return true;
    }
    bool setText(const QString& t) override
    {
        content = t;
        return true;
    }
    bool clear() override
    {
        content.clear();
        return true;
    }
};

}  // namespace ros::test
