/*
 * Checks how a TimeUpdater turns a time in milliseconds into formatted text and writes it into a
 * QTextDocument. A parameterised table covers the arithmetic: the time is held between start and
 * end, measured from the start (or back from the end when reversed), shifted by the output start
 * and formatted. The remaining tests cover what surrounds that: when the document is rewritten,
 * the property used by animations, ownership by the document, and listeners that act on the
 * updater while it is still writing.
 */
#include <Util/TimeUpdater.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <ostream>
#include <utility>

using Zelvan::Util::TimeUpdater;

namespace {

struct OutputCase
{
    const char* name;
    int outputStart;
    int startTime;
    int endTime;
    const char* format;
    bool reverse;
    int time;
    const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of OutputCase. Failures then show the row's name instead of its raw bytes.
void PrintTo(const OutputCase& row, std::ostream* os)
{
    *os << row.name;
}

class TimeUpdaterOutput : public ::testing::TestWithParam<OutputCase>
{
};

} // namespace

TEST_P(TimeUpdaterOutput, ShowsTheComputedTime)
{
    const OutputCase& row = GetParam();
    QTextDocument document;
    // The updater becomes a child of the document, which deletes it when the test ends, so nothing
    // here deletes it.
    auto* updater = new TimeUpdater(row.outputStart, row.startTime, row.endTime, row.format, &document, row.reverse);
    updater->setCurrentTime(row.time);
    EXPECT_EQ(document.toPlainText().toStdString(), row.text);
    // Holding the time inside the range affects the text alone: after setting 9000 with an end of
    // 5000, currentTime() still returns 9000.
    EXPECT_EQ(updater->currentTime(), row.time);
}

// Forward rows show outputStart + (held time - startTime): 250 + 1234 gives 1484 ms,
// "0:00:01.484". Reversed rows use endTime - held time: 5000 - 3500 = 1500 ms, cut to "00:01". A
// negative sum shows as zero, and one past a day wraps: 86399000 + 2000 is 86401000, one second
// after midnight. INT_MAX - INT_MIN is 4294967295 ms, which overflows an int; less 49 whole days
// it leaves 17:02:47.295.
INSTANTIATE_TEST_SUITE_P(Times, TimeUpdaterOutput,
    ::testing::Values(OutputCase{"AtTheStart", 0, 1000, 5000, "mm:ss", false, 1000, "00:00"},
        OutputCase{"Inside", 0, 1000, 5000, "mm:ss", false, 3500, "00:02"},
        OutputCase{"HeldAtTheEnd", 0, 1000, 5000, "mm:ss", false, 9000, "00:04"},
        OutputCase{"HeldAtTheStart", 0, 1000, 5000, "mm:ss", false, 0, "00:00"},
        OutputCase{"ReverseAtTheStart", 0, 1000, 5000, "mm:ss", true, 1000, "00:04"},
        OutputCase{"ReverseAtTheEnd", 0, 1000, 5000, "mm:ss", true, 5000, "00:00"},
        OutputCase{"ReverseInside", 0, 1000, 5000, "mm:ss", true, 3500, "00:01"},
        OutputCase{"ReverseHeldBefore", 0, 1000, 5000, "mm:ss", true, 0, "00:04"},
        OutputCase{"ReverseHeldAfter", 0, 1000, 5000, "mm:ss", true, 9000, "00:00"},
        OutputCase{"FromAnOutputStart", 60000, 1000, 5000, "mm:ss", false, 3500, "01:02"},
        OutputCase{"Milliseconds", 250, 0, 2000, "h:mm:ss.zzz", false, 1234, "0:00:01.484"},
        OutputCase{"NeverNegative", -5000, 0, 10000, "mm:ss", false, 1000, "00:00"},
        OutputCase{"NegativeStartCatchesUp", -5000, 0, 10000, "mm:ss", false, 8000, "00:03"},
        OutputCase{"WrapsAfterADay", 86399000, 0, 5000, "hh:mm:ss", false, 2000, "00:00:01"},
        OutputCase{"WidestRange", 0, INT_MIN, INT_MAX, "hh:mm:ss.zzz", false, INT_MAX, "17:02:47.295"},
        OutputCase{"WidestRangeReversed", 0, INT_MIN, INT_MAX, "hh:mm:ss.zzz", true, INT_MIN, "17:02:47.295"}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

TEST(TimeUpdater, ReplacesTheWholeDocumentOnlyWhenTheTextChanges)
{
    QTextDocument document("first line\nsecond line");
    auto* updater = new TimeUpdater(0, 1000, 5000, "mm:ss", &document, false);
    EXPECT_EQ(updater->currentTime(), 1000);
    EXPECT_EQ(document.toPlainText(), "first line\nsecond line") << "construction leaves the document alone";

    updater->setCurrentTime(3500);
    EXPECT_EQ(document.toPlainText(), "00:02");
    const int undoSteps = document.availableUndoSteps();
    const int revision = document.revision();

    QSignalSpy contentsChange(&document, &QTextDocument::contentsChange);
    QSignalSpy contentsChanged(&document, &QTextDocument::contentsChanged);
    // These times lie 2000, 2600 and 2999 ms after the start, so each still formats as "00:02" and
    // must cause no signal, undo step or revision. 4000 is the first to reach "00:03".
    for (int time : {3000, 3600, 3999})
        updater->setCurrentTime(time);
    EXPECT_EQ(updater->currentTime(), 3999);
    EXPECT_EQ(contentsChange.count(), 0);
    EXPECT_EQ(contentsChanged.count(), 0);
    EXPECT_EQ(document.availableUndoSteps(), undoSteps);
    EXPECT_EQ(document.revision(), revision);

    updater->setCurrentTime(4000);
    EXPECT_EQ(document.toPlainText(), "00:03");
    EXPECT_EQ(contentsChanged.count(), 1);
}

TEST(TimeUpdater, CurrentTimeIsAPropertyForAnimations)
{
    QTextDocument document;
    auto* updater = new TimeUpdater(0, 0, 60000, "mm:ss", &document, true);
    // setProperty returns true only for a property declared with Q_PROPERTY; for an undeclared
    // name it would add a dynamic property and return false. Reversed, 60000 - 15000 leaves 45
    // seconds.
    EXPECT_TRUE(updater->setProperty("currentTime", 15000));
    EXPECT_EQ(updater->property("currentTime"), QVariant(15000));
    EXPECT_EQ(document.toPlainText(), "00:45");
    EXPECT_STREQ(updater->metaObject()->className(), "Zelvan::Util::TimeUpdater");
}

TEST(TimeUpdater, GoesWithItsDocument)
{
    auto document = std::make_unique<QTextDocument>();
    QPointer<TimeUpdater> updater = new TimeUpdater(0, 0, 1000, "ss", document.get(), false);
    EXPECT_EQ(updater->parent(), document.get());
    document.reset();
    EXPECT_TRUE(updater.isNull());
}

TEST(TimeUpdater, WithoutADocumentItOnlyKeepsTheTime)
{
    TimeUpdater updater(0, 100, 1000, "ss", nullptr, false);
    EXPECT_EQ(updater.currentTime(), 100);
    updater.setCurrentTime(500);
    EXPECT_EQ(updater.currentTime(), 500);

    auto document = std::make_unique<QTextDocument>();
    auto* moved = new TimeUpdater(0, 0, 1000, "ss", document.get(), false);
    // Detached from its parent, the updater outlives the document, so the next setCurrentTime has
    // to notice that its target has gone. The unique_ptr takes over the deletion.
    moved->setParent(nullptr);
    const std::unique_ptr<TimeUpdater> owner(moved);
    document.reset();
    moved->setCurrentTime(500);
    EXPECT_EQ(moved->currentTime(), 500);
}

TEST(TimeUpdater, TheDocumentsListenersMayDestroyTheUpdaterOrMoveTheTimeAgain)
{
    // Under AddressSanitizer, touching the updater after it went would be a use after free.
    // (The document itself cannot go there: QTextDocument does not survive being deleted
    // by a listener of its own change.)
    struct Case
    {
        const char* name;
        bool destroyUpdater; // else the time is moved on again
        const char* text;
    };
    for (const Case& row : {Case{"destroy the updater", true, "02"}, Case{"move the time again", false, "03"}}) {
        SCOPED_TRACE(row.name);
        QTextDocument document;
        const QPointer<TimeUpdater> updater = new TimeUpdater(0, 0, 10000, "ss", &document, false);
        bool reacted = false;
        QObject::connect(&document, &QTextDocument::contentsChanged, [&] {
            // Moving the time again changes the document and so re-enters this listener. The flag
            // limits the reaction to the first signal, which ends the recursion and prevents a
            // second delete.
            if (std::exchange(reacted, true))
                return;
            if (row.destroyUpdater)
                delete updater.data();
            else
                updater->setCurrentTime(3000);
        });
        updater->setCurrentTime(2000);
        EXPECT_TRUE(reacted);
        EXPECT_EQ(document.toPlainText(), row.text);
        EXPECT_EQ(updater.isNull(), row.destroyUpdater);
    }
}
