/*
 * Checks that German texts reach callers of the library, from finding the catalogue by locale to
 * the wording of messages, titles and labels. The fixture shares one installed translator among
 * its tests, so library functions called there answer in German, while the lookup test fills local
 * translators that are not installed. The completeness test reads the extraction template and asks
 * the shared translator for each text in it, so a text added to the template without a German
 * entry fails there.
 */
#include <Util/AlertBox.h>
#include <Util/FileUtils.h>
#include <Util/Translations.h>
#include <Util/UnitsAndMeasures.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Zelvan::Util;

// The German catalogue as an application loads it: through LoadTranslation, from the
// library's own resources, installed for the whole process.
namespace {

class GermanTranslation : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Made here and not as a static object, because installing a translator needs the
        // application object to exist already.
        s_translator = new QTranslator;
        ASSERT_TRUE(LoadTranslation(*s_translator, QLocale(QLocale::German, QLocale::Germany)));
        ASSERT_TRUE(QCoreApplication::installTranslator(s_translator));
    }
    static void TearDownTestSuite()
    {
        // Uninstalled before it is deleted, so tests that run after this suite see the source
        // texts again.
        QCoreApplication::removeTranslator(s_translator);
        delete s_translator;
        s_translator = nullptr;
    }

    static QTranslator* s_translator;
};

QTranslator* GermanTranslation::s_translator = nullptr;

// Every (context, source text) of the extracted template, translations/zqtutil.ts.
std::vector<std::pair<QString, QString>> templateMessages()
{
    QFile file(QStringLiteral(ZQTUTIL_TEST_TRANSLATIONS_TEMPLATE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << ZQTUTIL_TEST_TRANSLATIONS_TEMPLATE;
    std::vector<std::pair<QString, QString>> messages;
    QXmlStreamReader xml(&file);
    QString context;
    // A source text is paired with the last name read before it, so one name followed by the
    // sources x and y yields (name, x) and (name, y). Malformed XML also ends this loop, which is
    // why the error state is checked afterwards.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.emplace_back(context, xml.readElementText());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

} // namespace

TEST(Translations, CataloguesAreFoundByTheLocalesLanguages)
{
    EXPECT_EQ(TranslationsFolder(), ":/ZQtUtil/translations");
    EXPECT_TRUE(QDir(TranslationsFolder()).entryList().contains("zqtutil_de.qm"));

    // The Austrian and Swiss rows show that the language decides and not the country; where
    // nothing is found, the translator must stay empty.
    const std::pair<QLocale, bool> cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), true},
        {QLocale(QLocale::German, QLocale::Austria), true},
        {QLocale(QLocale::German, QLocale::Switzerland), true},
        {QLocale(QLocale::English, QLocale::UnitedStates), false},
        {QLocale(QLocale::Japanese, QLocale::Japan), false},
    };
    for (const auto& [locale, found] : cases) {
        SCOPED_TRACE(locale.name().toStdString());
        QTranslator translator;
        EXPECT_EQ(LoadTranslation(translator, locale), found);
        EXPECT_EQ(translator.isEmpty(), !found);
    }
}

TEST_F(GermanTranslation, TranslatesEveryExtractedText)
{
    const std::vector<std::pair<QString, QString>> messages = templateMessages();
    ASSERT_FALSE(messages.empty());
    for (const auto& [context, source] : messages) {
        SCOPED_TRACE((context + " / " + source).toStdString());
        // Asks the translator directly, since QCoreApplication::translate would fall back to the
        // source text and hide an absent entry.
        const QString translation = s_translator->translate(context.toUtf8(), source.toUtf8());
        EXPECT_FALSE(translation.isEmpty()) << "no translation";
        // A translation that dropped the placeholder would lose the value filled in by
        // QString::arg.
        EXPECT_EQ(translation.contains("%1"), source.contains("%1")) << translation.toStdString();
    }
}

TEST_F(GermanTranslation, UnitWords)
{
    EXPECT_EQ(FormatBitrate(320000), "320 kbit/s");
    EXPECT_EQ(FormatSampleRate(48000), "48000 Hz");
    // 1536 / 1024 = 1.5, printed with the two decimals asked for.
    EXPECT_EQ(FormatFileSize(1536, 2, SizeUnit::Bytes, KiloSize::Binary), "1.50 KB");
    EXPECT_EQ(SizeSuffixToMultipler("mb"), int64_t(1) << 20);
}

TEST_F(GermanTranslation, PathMessages)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // A regular file, so that the path "file/inner" below runs through something that cannot be a
    // folder.
    QFile file(temporary.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const std::pair<QString, const char*> cases[] = {
        {QString(), "Der Pfad des Zielordners darf nicht leer sein"},
        {"relative/folder", "Der Pfad des Zielordners muss absolut sein"},
        {temporary.filePath("name /inner"), "Das letzte Zeichen eines Ordnernamens darf kein Leerzeichen sein"},
        {temporary.filePath("file/inner"), "Das angegebene Ziel ist nicht verfügbar"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path.toStdString());
        QString message;
        EXPECT_FALSE(IsThisPathValid(path, &message));
        EXPECT_EQ(message, QString::fromUtf8(expected));
    }
}

TEST_F(GermanTranslation, DialogTexts)
{
    // An empty title selects a default by the kind of box; a title of the caller's own is kept
    // untranslated.
    EXPECT_EQ(AlertBox(AlertBox::Information, QString(), "text").windowTitle(), "Hinweis");
    EXPECT_EQ(AlertBox(AlertBox::Error, QString(), "text").windowTitle(), "Fehler");
    EXPECT_EQ(AlertBox(AlertBox::Error, "Own title", "text").windowTitle(), "Own title");
    AlertBox question(AlertBox::Question, QString(), "text");
    question.SetDontAskAgain("question");
    EXPECT_EQ(question.checkBox()->text(), "Nicht mehr &fragen") << "with its mnemonic";
    // The input dialog replaces its label's text at once; its default lives in this context.
    EXPECT_EQ(QCoreApplication::translate("ValidationInputDialog", "Input string:"), "Eingabe:");
}
