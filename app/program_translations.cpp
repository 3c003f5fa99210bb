#include "program_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace ostrel {

namespace {

const QString SourceLanguage = QStringLiteral("ru");

// "en-GB", "en_GB" and "en" are all English.
QString LanguageOf(const QString& name) {
    return name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

} // namespace

QString ChooseLanguage(const QStringList& preferredLanguages, const QStringList& translated) {
    for (const QString& name : preferredLanguages) {
        const QString language = LanguageOf(name);
        if (language == SourceLanguage || translated.contains(language))
            return language;
    }
    return SourceLanguage;
}

QStringList PreferredLanguagesOfThisProcess() {
    QByteArray messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = qgetenv(name);
        if (!messages.isEmpty())
            break;
    }
    const qsizetype codeset = messages.indexOf('.');
    const QByteArray language = codeset < 0 ? messages : messages.left(codeset);
    if (messages.isEmpty() || language == "C" || language == "POSIX")
        return {};
    return QLocale().uiLanguages();
}

ProgramTranslations::ProgramTranslations()
    : ProgramTranslations(PreferredLanguagesOfThisProcess()) {}

ProgramTranslations::ProgramTranslations(const QLocale& locale)
    : ProgramTranslations(locale.uiLanguages()) {}

ProgramTranslations::ProgramTranslations(const QStringList& preferredLanguages)
    : FLanguage(ChooseLanguage(preferredLanguages)) {
    if (FLanguage != SourceLanguage &&
        !FProgram.load(QStringLiteral("ostrel_") + FLanguage, QStringLiteral(":/i18n")))
        FLanguage = SourceLanguage; // a build without its catalogue still speaks
    FQtTextsMissing = !FQt.load(QStringLiteral("qtbase_") + FLanguage,
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void ProgramTranslations::Install() {
    // Qt's own displays (a file dialog's dates, sizes and file types) in the language spoken
    // where the locale's is another; a locale of that language keeps its own formats. The
    // program's stored texts name their locale and never take this one.
    if (QLocale().language() != QLocale(FLanguage).language())
        QLocale::setDefault(QLocale(FLanguage));
    if (!FQt.isEmpty())
        QCoreApplication::installTranslator(&FQt);
    if (!FProgram.isEmpty())
        QCoreApplication::installTranslator(&FProgram);
}

} // namespace ostrel
