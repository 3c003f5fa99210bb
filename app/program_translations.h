#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace ostrel {

// The program's own texts are Russian; the languages below have a built-in translation.
inline const QStringList TranslatedLanguages = {QStringLiteral("en")};

// The language to speak for a user who prefers these languages, in order: the first that is
// Russian or has a translation; Russian when none does (the C locale of a service among them).
QString ChooseLanguage(const QStringList& preferredLanguages,
                       const QStringList& translated = TranslatedLanguages);

// This process's languages in order of preference, as gettext takes them: none when the
// messages' locale (LC_ALL, LC_MESSAGES, LANG) is C or POSIX, whatever LANGUAGE says, so a
// service or a test with LANGUAGE left in its environment still speaks as the C locale does.
QStringList PreferredLanguagesOfThisProcess();

// The program's translation and Qt's own (the standard dialogs' buttons and questions) for the
// language chosen from the locale, installed into each application object the run makes.
class ProgramTranslations {
public:
    ProgramTranslations();
    explicit ProgramTranslations(const QLocale& locale);
    ProgramTranslations(const ProgramTranslations&) = delete;
    ProgramTranslations& operator=(const ProgramTranslations&) = delete;

    QString Language() const { return FLanguage; }
    // Qt's own texts could not be loaded (their package is missing): its dialogs speak English.
    bool QtTextsMissing() const { return FQtTextsMissing; }

    void Install();

private:
    explicit ProgramTranslations(const QStringList& preferredLanguages);

    QString FLanguage;
    QTranslator FProgram;
    QTranslator FQt;
    bool FQtTextsMissing = false;
};

} // namespace ostrel
