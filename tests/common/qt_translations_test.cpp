#include "common/qt_translations.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ros;

namespace {

// The standard buttons and the folder chooser speak Japanese once the
// catalogue is in; without the translations package they stay English
// and the start goes on.
TEST(QtTranslations, StandardTextsSpeakJapaneseAndAMissingCatalogueIsNoFailure)
{
    RemoveQtTranslations();
    QTemporaryDir empty;
    EXPECT_FALSE(InstallQtTranslations(empty.path()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    ASSERT_TRUE(InstallQtTranslations()) << qPrintable(QtTranslationsFolder());
    EXPECT_TRUE(InstallQtTranslations());  // a second call keeps the one catalogue
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    for (const char* text : {"Look in:", "Directory:", "Open"}) {
        const QString t = QCoreApplication::translate("QFileDialog", text);
        EXPECT_NE(t, QString::fromLatin1(text)) << text;
    }
    RemoveQtTranslations();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
