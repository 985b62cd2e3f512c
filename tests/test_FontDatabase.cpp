/*
 * Checks the record that FontDatabase keeps of fonts added at run time: the families each file
 * gives, their absence from the system list while they are added, and their return once they are
 * removed. The tests load real font files through the fixture's add(), which notes each identifier
 * so that TearDown can take the fonts out again. The record is reached through static calls and
 * outlives a test, so a font left behind would upset the exact lists that the next tests compare.
 */
#include <Util/FontDatabase.h>

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using Zelvan::Util::FontDatabase;

namespace {

// Font files of fonts-dejavu-core (scripts/setup installs it). The system knows their
// families too, through fontconfig.
const QString s_fontFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
// Built from s_fontFolder, which has to stay above: the constants of one file are initialised in
// the order they are written.
const QString s_sans = s_fontFolder + "DejaVuSans.ttf";
const QString s_sansBold = s_fontFolder + "DejaVuSans-Bold.ttf";
const QString s_mono = s_fontFolder + "DejaVuSansMono.ttf";

// Adds fonts through FontDatabase and removes whatever a test left behind.
class FontDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so a missing file is reported as such and
        // not as a puzzling -1 from add().
        for (const QString& file : {s_sans, s_sansBold, s_mono})
            ASSERT_TRUE(QFile::exists(file)) << file.toStdString() << " is missing: run scripts/setup";
    }

    void TearDown() override
    {
        // Identifiers that the test has already removed, and the -1 of refused files, come through
        // here too; the result is ignored.
        for (int id : m_ids)
            FontDatabase::removeApplicationFont(id);
    }

    int add(const QString& file)
    {
        const int id = FontDatabase::addApplicationFont(file);
        // Noted even when it is -1, so that each test can judge the result itself.
        m_ids.push_back(id);
        return id;
    }

    static QStringList qtFamilies() { return QFontDatabase().families(); }

private:
    std::vector<int> m_ids;
};

} // namespace

TEST_F(FontDatabaseTest, AddedFamiliesAreListedApartFromTheSystemOnes)
{
    ASSERT_TRUE(qtFamilies().contains("DejaVu Sans"));
    ASSERT_TRUE(qtFamilies().contains("DejaVu Sans Mono"));
    EXPECT_EQ(FontDatabase::addedFontFamilies(), QStringList{});

    // Mono first: the list is sorted, not in the order of the identifiers.
    const int mono = add(s_mono);
    const int sans = add(s_sans);
    ASSERT_GE(mono, 0);
    ASSERT_GE(sans, 0);
    EXPECT_EQ(FontDatabase::applicationFontFamilies(mono), QStringList{"DejaVu Sans Mono"});
    EXPECT_EQ(FontDatabase::applicationFontFamilies(sans), QStringList{"DejaVu Sans"});
    // The extra parentheses keep the preprocessor from splitting the list at its comma into two
    // macro arguments.
    EXPECT_EQ(FontDatabase::addedFontFamilies(), (QStringList{"DejaVu Sans", "DejaVu Sans Mono"}));

    // The system provides both under the same names; they are still left out.
    const QStringList system = FontDatabase::systemFontFamilies();
    EXPECT_FALSE(system.contains("DejaVu Sans"));
    EXPECT_FALSE(system.contains("DejaVu Sans Mono"));
    // Taken while both fonts are added; removeAll keeps the order of what remains, so the
    // comparison covers order as well as content.
    QStringList expected = qtFamilies();
    expected.removeAll("DejaVu Sans");
    expected.removeAll("DejaVu Sans Mono");
    EXPECT_EQ(system, expected) << "the rest stays, in Qt's order";
}

TEST_F(FontDatabaseTest, TwoFilesOfOneFamilyGiveItOnce)
{
    const int regular = add(s_sans);
    const int bold = add(s_sansBold);
    ASSERT_GE(regular, 0);
    ASSERT_GE(bold, 0);
    EXPECT_NE(regular, bold);
    EXPECT_EQ(FontDatabase::applicationFontFamilies(bold), QStringList{"DejaVu Sans"});
    EXPECT_EQ(FontDatabase::addedFontFamilies(), QStringList{"DejaVu Sans"});

    EXPECT_TRUE(FontDatabase::removeApplicationFont(regular));
    EXPECT_EQ(FontDatabase::addedFontFamilies(), QStringList{"DejaVu Sans"}) << "the bold file still gives it";
    EXPECT_FALSE(FontDatabase::systemFontFamilies().contains("DejaVu Sans"));

    EXPECT_TRUE(FontDatabase::removeApplicationFont(bold));
    EXPECT_EQ(FontDatabase::addedFontFamilies(), QStringList{});
    EXPECT_TRUE(FontDatabase::systemFontFamilies().contains("DejaVu Sans")) << "the system's family is back";
}

TEST_F(FontDatabaseTest, SameFileAddedTwiceIsListedOnce)
{
    const int first = add(s_sans);
    // Whether the second call gets an identifier of its own is left open; only the single entry in
    // the list counts.
    const int second = add(s_sans);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(FontDatabase::addedFontFamilies(), QStringList{"DejaVu Sans"});
}

TEST_F(FontDatabaseTest, RejectedIdentifiersLeaveTheRecordAlone)
{
    const int sans = add(s_sans);
    ASSERT_GE(sans, 0);
    // -1 is what a refused file yields, and sans + 1000 is a number this test was never given.
    for (int id : {-1, sans + 1000}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(FontDatabase::removeApplicationFont(id));
        EXPECT_EQ(FontDatabase::applicationFontFamilies(id), QStringList{});
        EXPECT_EQ(FontDatabase::addedFontFamilies(), QStringList{"DejaVu Sans"});
    }

    EXPECT_TRUE(FontDatabase::removeApplicationFont(sans));
    EXPECT_EQ(FontDatabase::addedFontFamilies(), QStringList{});
}

TEST_F(FontDatabaseTest, FilesThatAreNoFontsAreRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The name ends in .ttf, so the refusal has to come from the content.
    QFile notAFont(folder.filePath("notes.ttf"));
    ASSERT_TRUE(notAFont.open(QIODevice::WriteOnly));
    notAFont.write("these are not the glyphs you are looking for");
    // Closing flushes the text to disk before the font code reads the file.
    notAFont.close();

    for (const QString& file : {notAFont.fileName(), folder.filePath("missing.ttf"), QString()}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(add(file), -1);
        EXPECT_EQ(FontDatabase::addedFontFamilies(), QStringList{});
    }
}

TEST_F(FontDatabaseTest, ScalableFamiliesIncludeTheAddedOnes)
{
    ASSERT_GE(add(s_mono), 0);
    const QStringList scalable = FontDatabase::scalableFontFamilies();
    EXPECT_TRUE(scalable.contains("DejaVu Sans Mono"));

    // Queried after the file was added, so the reference list contains the new font as well.
    const QFontDatabase database;
    QStringList expected;
    for (const QString& family : database.families()) {
        if (database.isScalable(family))
            expected.append(family);
    }
    EXPECT_EQ(scalable, expected);
}
