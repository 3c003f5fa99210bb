#include "app/program_translations.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(ProgramTranslationsTest, ChoosesTheFirstPreferredLanguageItSpeaks) {
    const struct {
        QStringList Preferred;
        const char* Chosen;
    } cases[] = {
        {{}, "ru"},
        {{QStringLiteral("C")}, "ru"},
        {{QStringLiteral("en-US"), QStringLiteral("en")}, "en"},
        {{QStringLiteral("en_GB")}, "en"},
        {{QStringLiteral("ru-RU"), QStringLiteral("ru"), QStringLiteral("en")}, "ru"},
        // A language without a translation gives way to the next one the user named...
        {{QStringLiteral("de-DE"), QStringLiteral("de"), QStringLiteral("en")}, "en"},
        // ...and to Russian, the program's own, when none is left.
        {{QStringLiteral("de-DE"), QStringLiteral("de")}, "ru"},
        {{QStringLiteral("uk"), QStringLiteral("ru")}, "ru"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Preferred.join(u',').toStdString());
        EXPECT_EQ(ChooseLanguage(each.Preferred), QString::fromLatin1(each.Chosen));
    }
    EXPECT_EQ(ChooseLanguage({QStringLiteral("en")}, {}), QStringLiteral("ru"));
}

// Both catalogues are really there: the program's English and Qt's own, Russian by default.
TEST(ProgramTranslationsTest, InstallsTheProgramsAndQtsTextsForTheLanguage) {
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto help = [] { return QCoreApplication::translate("Options", "Показать версию."); };
    {
        ProgramTranslations translations(QLocale::c());
        EXPECT_EQ(translations.Language(), QStringLiteral("ru"));
        EXPECT_FALSE(translations.QtTextsMissing());
        translations.Install();
        EXPECT_EQ(QLocale().language(), QLocale::Russian);
        EXPECT_EQ(cancel(), QStringLiteral("Отмена"));
        EXPECT_EQ(help(), QStringLiteral("Показать версию."));
    }
    {
        ProgramTranslations translations(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(translations.Language(), QStringLiteral("en"));
        translations.Install();
        EXPECT_EQ(QLocale().language(), QLocale::English);
        EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
        EXPECT_EQ(help(), QStringLiteral("Show the version and end."));
    }
    // Gone with their object.
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    EXPECT_EQ(help(), QStringLiteral("Показать версию."));
}

} // namespace
} // namespace ostrel::test
