// The windows of a site run faked: each sheet picture and window picture
// an empty GIF file, the editors' tables a small grid, the shift-kind page
// a fixed page. A test may stop the run after a number of sheet pictures or
// act at each one, and at each window's pictures.
#pragma once

#include "common/state.h"
#include "reports/site_generator.h"
#include "reports/site_pages.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <vector>

namespace ros::test {

class FakeSite : public SiteWindows {
public:
    Picture saveRangePicture(const xl::Range& block, const QString& gifPath) override
    {
        blocks.push_back(block.worksheet().name() + QLatin1Char('!') + block.address(false, false));
        lastGif = gifPath;
        QFile f(gifPath);
        const bool written = f.open(QIODevice::WriteOnly) && f.write("GIF89a") == 6;
        if (++pictures == stopAfter) gFlags.StopFlag = true;
        if (atPicture) atPicture(pictures);
        return written ? Picture::Saved : Picture::SaveFailed;
    }
    void openTable(int which) override { opened.push_back(which); }
    bool tableFilled(int) override { return !neverFilled; }
    GridData tableGrid(int) override
    {
        GridData g(2, 2);
        g.setTextMatrix(0, 0, QStringLiteral("氏名"));
        g.setTextMatrix(1, 0, QStringLiteral("<b>&\"'𠮷"));
        return g;
    }
    void closeTable(int which) override { closed.push_back(which); }
    QString shiftKindsPage() override
    {
        return QStringLiteral("<!DOCTYPE html><html lang='ja'><head></head><body>早番</body></html>");
    }
    void takeWindowPictures(int section, const QString& folder) override
    {
        for (const site::WindowPicture& p : site::WindowPictures(section)) {
            QFile f(QDir(folder).filePath(QStringLiteral("shift_") + p.name));
            if (f.open(QIODevice::WriteOnly)) f.write("GIF89a");
        }
        if (atWindow) atWindow(section);
    }

    int pictures = 0;
    int stopAfter = -1;
    std::function<void(int)> atPicture;
    std::function<void(int)> atWindow;
    bool neverFilled = false;
    std::vector<QString> blocks;
    QString lastGif;  // where the last sheet picture went
    std::vector<int> opened, closed;
};

}  // namespace ros::test
