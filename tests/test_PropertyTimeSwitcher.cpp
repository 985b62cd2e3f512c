/*
 * Tests a helper that sets one named property of its parent to a range value while the current
 * time lies inside a range, and to a default value otherwise. Target records each write, so the
 * tests see needless writes as well as wrong values, and MessageCatcher collects the warnings
 * about missing properties. Changing the time or the range evaluates the property anew; the last
 * test has the written object interfere from within that write. Switchers made with new are left
 * to their parent to delete.
 */
#include <Util/PropertyTimeSwitcher.h>

#include <QPointer>
#include <QSlider>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using Zelvan::Util::PropertyTimeSwitcher;

namespace {

// An object with a declared property that records every write.
class Target : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mode READ mode WRITE setMode)
public:
    QString mode() const { return m_mode; }
    // Records a write even if the value stays the same, so that a needless one by the switcher
    // shows.
    void setMode(const QString& mode)
    {
        m_mode = mode;
        journal->push_back(mode.toStdString());
        // The exchange empties onWrite before the call, so a write caused by the hook does not run
        // it again. The call has to stay last, because the hook may delete this object.
        if (onWrite)
            std::exchange(onWrite, nullptr)();
    }
    std::vector<std::string> writes;
    // Where the writes go, which may outlive the object.
    std::vector<std::string>* journal = &writes;
    // Run once, at the next write.
    std::function<void()> onWrite;

private:
    QString m_mode;
};

using Writes = std::vector<std::string>;

// The Qt messages written while it lives; the previous handler is put back afterwards.
class MessageCatcher
{
public:
    struct Message
    {
        QtMsgType type;
        std::string text;
        const char* file;
        int line;
    };

    MessageCatcher() : m_previous(qInstallMessageHandler(&MessageCatcher::handle)) { s_messages.clear(); }
    ~MessageCatcher() { qInstallMessageHandler(m_previous); }
    const std::vector<Message>& messages() const { return s_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        s_messages.push_back({type, text.toStdString(), context.file, context.line});
    }

    // Static because a Qt message handler is a plain function without an object. Two catchers
    // alive together would share this list, and the second would clear it.
    static inline std::vector<Message> s_messages;
    QtMessageHandler m_previous;
};

struct RangeCase
{
    const char* name;
    int time;
    const char* mode;
};

// gtest finds this overload by argument-dependent lookup and prints the name in place of the raw
// bytes.
void PrintTo(const RangeCase& row, std::ostream* os)
{
    *os << row.name;
}

class PropertyTimeSwitcherRange : public ::testing::TestWithParam<RangeCase>
{
};

} // namespace

// The range is half open: with 100 to 200, the times 100 and 199 give on, while 99 and 200 give
// off.
TEST_P(PropertyTimeSwitcherRange, RangeValueOnlyFromTheStartUpToTheEnd)
{
    Target target;
    auto* switcher = new PropertyTimeSwitcher("mode", "off", &target);
    switcher->setRange(100, 200, "on");
    switcher->setCurrentTime(GetParam().time);
    EXPECT_EQ(target.mode(), GetParam().mode);
}

// The extreme times catch arithmetic that overflows; INT_MIN - 100, for instance, does not fit an
// int.
INSTANTIATE_TEST_SUITE_P(Times, PropertyTimeSwitcherRange,
    ::testing::Values(RangeCase{"BeforeTheStart", 99, "off"}, RangeCase{"AtTheStart", 100, "on"},
        RangeCase{"BeforeTheEnd", 199, "on"}, RangeCase{"AtTheEnd", 200, "off"}, RangeCase{"Negative", -150, "off"},
        RangeCase{"Smallest", INT_MIN, "off"}, RangeCase{"Largest", INT_MAX, "off"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

TEST(PropertyTimeSwitcher, WithoutARangeTheDefaultHoldsAtEveryTime)
{
    for (int time : {0, -1, 1, 5000}) {
        SCOPED_TRACE(time);
        Target target;
        // Differs from the default, so the write of off shows even at time 0, where a new switcher
        // already stands.
        target.setMode("unset");
        target.writes.clear();
        auto* switcher = new PropertyTimeSwitcher("mode", "off", &target);
        EXPECT_EQ(target.writes, Writes{}) << "construction leaves the property alone";
        switcher->setCurrentTime(time);
        EXPECT_EQ(target.writes, Writes{"off"});
    }
}

TEST(PropertyTimeSwitcher, WritesOnlyWhenTheValueChanges)
{
    Target target;
    target.setMode("off");
    target.writes.clear();
    auto* switcher = new PropertyTimeSwitcher("mode", "off", &target);
    switcher->setRange(100, 200, "on");
    EXPECT_EQ(target.writes, Writes{}) << "time 0 is outside and the value is already the default";

    // Entering at 100 writes once and the three later times inside write nothing. Leaving at 200
    // likewise gives a single write.
    for (int time : {100, 120, 150, 199})
        switcher->setCurrentTime(time);
    EXPECT_EQ(target.writes, Writes{"on"});
    for (int time : {200, 250, 0})
        switcher->setCurrentTime(time);
    EXPECT_EQ(target.writes, (Writes{"on", "off"}));
}

TEST(PropertyTimeSwitcher, SetRangeReplacesTheRangeAndUpdatesAtOnce)
{
    Target target;
    auto* switcher = new PropertyTimeSwitcher("mode", "off", &target);
    switcher->setCurrentTime(150);
    switcher->setRange(100, 200, "on");
    EXPECT_EQ(target.mode(), "on");
    switcher->setRange(300, 400, "late");
    EXPECT_EQ(target.mode(), "off");
    switcher->setCurrentTime(350);
    EXPECT_EQ(target.mode(), "late");
    // No time is both at least 400 and below 300, so the default returns although 350 lies between
    // the two.
    switcher->setRange(400, 300, "never");
    EXPECT_EQ(target.mode(), "off") << "a range that ends before it starts holds no time";
}

TEST(PropertyTimeSwitcher, DrivesADynamicPropertyFromASignal)
{
    QSlider timeline(Qt::Horizontal);
    timeline.setRange(0, 1000);
    // QSlider declares no such property, so this creates a dynamic one. It has to exist before the
    // switcher is made, whose constructor warns about missing properties.
    timeline.setProperty("live", false);
    auto* switcher = new PropertyTimeSwitcher("live", false, &timeline);
    switcher->setRange(250, 750, true);
    ASSERT_TRUE(QObject::connect(&timeline, SIGNAL(valueChanged(int)), switcher, SLOT(setCurrentTime(int))));

    timeline.setValue(500);
    EXPECT_EQ(timeline.property("live"), QVariant(true));
    timeline.setValue(900);
    EXPECT_EQ(timeline.property("live"), QVariant(false));
}

TEST(PropertyTimeSwitcher, WarnsOnceAboutAMissingProperty)
{
    MessageCatcher catcher;
    QObject plain;
    auto* switcher = new PropertyTimeSwitcher("glow", 0, &plain);
    ASSERT_EQ(catcher.messages().size(), 1u);
    const MessageCatcher::Message& warning = catcher.messages().front();
    EXPECT_EQ(warning.type, QtWarningMsg);
    EXPECT_EQ(
        warning.text, "PropertyTimeSwitcher: you're trying to control a non-existing property glow of your QObject");
    EXPECT_EQ(warning.file, nullptr) << "the warning has no file or line";
    EXPECT_EQ(warning.line, 0);

    // It still works: the write creates a dynamic property.
    switcher->setRange(10, 20, 1);
    switcher->setCurrentTime(15);
    EXPECT_EQ(plain.property("glow"), QVariant(1));
    EXPECT_EQ(catcher.messages().size(), 1u);
}

TEST(PropertyTimeSwitcher, DeclaredAndDynamicPropertiesPassTheCheck)
{
    MessageCatcher catcher;
    Target declared;
    // Three kinds pass: a property declared by the class, one inherited from QObject and a dynamic
    // one set beforehand.
    new PropertyTimeSwitcher("mode", "off", &declared);
    new PropertyTimeSwitcher("objectName", "x", &declared);
    QObject dynamic;
    dynamic.setProperty("glow", 0);
    new PropertyTimeSwitcher("glow", 0, &dynamic);
    EXPECT_TRUE(catcher.messages().empty());

    new PropertyTimeSwitcher("Glow", 0, &dynamic);
    EXPECT_EQ(catcher.messages().size(), 1u) << "names are compared exactly";
}

TEST(PropertyTimeSwitcher, WithoutAParentItWarnsAndDoesNothing)
{
    MessageCatcher catcher;
    PropertyTimeSwitcher orphan("mode", "off", nullptr);
    ASSERT_EQ(catcher.messages().size(), 1u);
    EXPECT_EQ(catcher.messages().front().text,
        "PropertyTimeSwitcher: you're trying to control a non-existing property mode of your QObject");
    // Time 5 lies inside the range, so this would write on if there were an object to write to.
    orphan.setRange(0, 10, "on");
    orphan.setCurrentTime(5);
    EXPECT_EQ(orphan.property("mode"), QVariant()) << "the switcher does not become its own target";
}

TEST(PropertyTimeSwitcher, TheWrittenObjectMayDestroyItOrMoveTheTimeAgain)
{
    // Under AddressSanitizer, touching the switcher after it went would be a use after free.
    enum class Inside { DestroyTheTarget, DestroyTheSwitcher, MoveTheTimeAgain, ReplaceTheRange };
    struct Case
    {
        const char* name;
        Inside inside;
        Writes writes;
    };
    const Case cases[] = {
        {"destroy the object", Inside::DestroyTheTarget, {"on"}},
        {"destroy the switcher", Inside::DestroyTheSwitcher, {"on"}},
        {"move the time again", Inside::MoveTheTimeAgain, {"on", "off"}},
        {"replace the range", Inside::ReplaceTheRange, {"on", "later"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Writes writes;
        auto* target = new Target;
        target->journal = &writes;
        const QPointer<Target> alive(target);
        const QPointer<PropertyTimeSwitcher> switcher = new PropertyTimeSwitcher("mode", "off", target);
        switcher->setRange(10, 20, QStringLiteral("on"));
        // setRange evaluated at time 0 and wrote the default; only what follows from
        // setCurrentTime(15) counts.
        writes.clear();
        target->onWrite = [&] {
            switch (row.inside) {
            case Inside::DestroyTheTarget:
                delete target;
                break;
            case Inside::DestroyTheSwitcher:
                delete switcher.data();
                break;
            case Inside::MoveTheTimeAgain:
                // Time 30 is past the end, so off is written while the write of on is still under
                // way. The outer call must not put on back afterwards.
                switcher->setCurrentTime(30);
                break;
            case Inside::ReplaceTheRange:
                // The new range still holds 15. Writing later needs the switcher to have stored
                // the new time before it wrote on.
                switcher->setRange(0, 20, QStringLiteral("later"));
                break;
            }
        };
        switcher->setCurrentTime(15);
        EXPECT_EQ(writes, row.writes);
        EXPECT_EQ(alive.isNull(), row.inside == Inside::DestroyTheTarget);
        // Does nothing if the hook already destroyed the target, since the QPointer is null then.
        delete alive.data();
    }
}

#include "test_PropertyTimeSwitcher.moc"
