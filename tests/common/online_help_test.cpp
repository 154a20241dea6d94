// The online help: a page opened through the desktop when a help root is
// set and the network is there, else the message and nothing opened.
#include "common/online_help.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/url_catcher.h"
#include "support/utf8_text.h"

#include <QFile>

namespace ros::test {
namespace {

class OnlineHelpTest : public StateFixture {
protected:
    ~OnlineHelpTest() override { SetInternetProbe({}); }
    void setRoot(const QString& root)
    {
        QFile f(path(S("Conf.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((S("dbdriver=auto\r\nhelproot = ") + root + S("\r\n")).toUtf8());
    }
    void network(bool on)
    {
        SetInternetProbe([on] { return on; });
    }
};

TEST_F(OnlineHelpTest, OpensThePageUnderTheConfiguredRoot)
{
    setRoot(S("https://help.example.org/rostario/"));
    network(true);
    UrlCatcher catcher;
    OnlineHelp(S("input/data.htm#meibo"));
    OnlineHelp(S("https://other.example.org/page.html"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].toString(), S("https://help.example.org/rostario/input/data.htm#meibo"));
    EXPECT_EQ(catcher.urls[1].toString(), S("https://other.example.org/page.html"));
}

TEST_F(OnlineHelpTest, NoRootOrNoNetworkShowsTheMessageAndOpensNothing)
{
    UrlCatcher catcher;
    ScriptedUi ui;
    network(true);
    ui.answerMsg(answer::Ok, S("インターネットに接続されていないようです。"));
    OnlineHelp(S("input/data.htm#group"));  // no Conf.txt: no root
    EXPECT_EQ(ui.messages().back().title, S("オンラインヘルプ不可"));

    setRoot(S("https://help.example.org"));
    network(false);
    ui.answerMsg(answer::Ok);
    OnlineHelp(S("hosyu/backup/index.html#restore"), S("ヘルプを開けません\\n後でお試し下さい"), S("ヘルプ"));
    EXPECT_EQ(ui.messages().back().prompt, S("ヘルプを開けません\r\n後でお試し下さい"));
    EXPECT_EQ(ui.messages().back().title, S("ヘルプ"));
    EXPECT_TRUE(catcher.urls.isEmpty());
}

TEST_F(OnlineHelpTest, AddressJoinsRootAndPage)
{
    EXPECT_EQ(HelpAddress(S("input/data.htm")), QString());
    setRoot(S("https://h.example.org//"));
    EXPECT_EQ(HelpRootAddress(), S("https://h.example.org//"));
    EXPECT_EQ(HelpAddress(S("/input/data.htm")), S("https://h.example.org/input/data.htm"));
    EXPECT_EQ(HelpAddress(S("")), S("https://h.example.org/"));
    EXPECT_EQ(HelpAddress(S("http://x.example.org/a")), S("http://x.example.org/a"));
}

}  // namespace
}  // namespace ros::test
