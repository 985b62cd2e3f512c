/*
 * Tests helpers that keep a style value in a dynamic property of a widget, where style sheet
 * selectors can match it, and read it back. A message level travels as the name of its enum key:
 * Error is stored as the text "Error" in the property "Level" and is looked up by that name on
 * reading. Renaming a key therefore changes what the selectors match.
 */
#include <Util/WidgetStyle.h>

#include <QLabel>
#include <QMetaEnum>

#include <gtest/gtest.h>

using Zelvan::Util::ApplyMessageLevel;
using Zelvan::Util::ApplyWidgetStyle;
using Zelvan::Util::GetMessageLevel;
using Zelvan::Util::GetWidgetStyle;
using Zelvan::Util::MessageLevel;

TEST(MessageLevel, IsRegisteredInTheNamespaceMetaObject)
{
    const QMetaEnum levels = QMetaEnum::fromType<MessageLevel>();
    EXPECT_STREQ(levels.name(), "MessageLevel");
    EXPECT_STREQ(levels.scope(), "Zelvan::Util");
    EXPECT_EQ(levels.enclosingMetaObject(), &Zelvan::Util::staticMetaObject);
    EXPECT_TRUE(levels.isScoped());

    const std::pair<const char*, MessageLevel> table[] = {
        {"Question", MessageLevel::Question},
        {"Information", MessageLevel::Information},
        {"Warning", MessageLevel::Warning},
        {"Error", MessageLevel::Error},
        {"NoMessage", MessageLevel::NoMessage},
    };
    // Asserted because the loop uses the same index for the meta enum and for the table of five.
    ASSERT_EQ(levels.keyCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(table[i].first);
        EXPECT_STREQ(levels.key(i), table[i].first);
        // The values have to run from 0 to 4 in the order of the table, so reordering the levels
        // fails here.
        EXPECT_EQ(levels.value(i), i);
        EXPECT_EQ(levels.value(i), int(table[i].second));
    }
}

TEST(WidgetStyle, EveryLevelRoundTripsThroughTheLevelProperty)
{
    const QMetaEnum levels = QMetaEnum::fromType<MessageLevel>();
    // Walks the keys of the meta object, so a level added later is covered without a change here.
    for (int i = 0; i < levels.keyCount(); ++i) {
        SCOPED_TRACE(levels.key(i));
        QLabel label;
        ApplyMessageLevel(&label, MessageLevel(levels.value(i)));
        EXPECT_EQ(label.property("Level").toString(), levels.key(i));
        EXPECT_EQ(GetWidgetStyle(&label, "Level"), levels.key(i));
        EXPECT_EQ(GetMessageLevel(&label), MessageLevel(levels.value(i)));
    }
}

TEST(WidgetStyle, ALevelWithoutAKeyIsStoredAsAnEmptyText)
{
    QLabel label;
    ApplyMessageLevel(&label, MessageLevel::Error);
    // 9 has no key, so an empty text replaces the "Error" stored before, and reading falls back to
    // NoMessage.
    ApplyMessageLevel(&label, MessageLevel(9));
    EXPECT_TRUE(label.property("Level").isValid());
    EXPECT_EQ(label.property("Level").toString(), "");
    EXPECT_EQ(GetMessageLevel(&label), MessageLevel::NoMessage);
}

TEST(WidgetStyle, OnlyExactKeyNamesAreLevels)
{
    // A different case, an outer space or a scope in front makes a text unknown, and so does "2",
    // although that is the value of Warning.
    const char* const notKeys[] = {"warning", "WARNING", " Warning", "Warning ", "MessageLevel::Warning",
        "Zelvan::Util::Warning", "Zelvan::Util::MessageLevel::Warning", "2", ""};
    for (const char* text : notKeys) {
        SCOPED_TRACE(text);
        QLabel label;
        label.setProperty("Level", QString::fromLatin1(text));
        EXPECT_EQ(GetMessageLevel(&label), MessageLevel::NoMessage);
    }
    QLabel withoutProperty;
    EXPECT_EQ(GetMessageLevel(&withoutProperty), MessageLevel::NoMessage);
    EXPECT_EQ(GetMessageLevel(nullptr), MessageLevel::NoMessage);
}

TEST(WidgetStyle, NewValuesTakeEffectInTheStyleSheetAtOnce)
{
    QWidget window;
    window.setStyleSheet(R"(QLabel[Level="Error"] { min-height: 41px; }
                            QLabel[SubStyle="Ok"] { min-width: 53px; })");
    auto* label = new QLabel("text", &window);
    // Applies the style sheet without showing the window, so the assertions below prove that
    // neither size is there before its property is set.
    label->ensurePolished();
    ASSERT_NE(label->minimumHeight(), 41);
    ASSERT_NE(label->minimumWidth(), 53);

    ApplyMessageLevel(label, MessageLevel::Error);
    // No events are processed in between, so the helper itself has to make the style sheet be
    // evaluated again.
    EXPECT_EQ(label->minimumHeight(), 41);
    ApplyWidgetStyle(label, "Ok", "SubStyle");
    EXPECT_EQ(label->minimumWidth(), 53);
    EXPECT_EQ(GetWidgetStyle(label, "SubStyle"), "Ok");
}

TEST(WidgetStyle, NullWidgetsAndNamesAreIgnored)
{
    ApplyMessageLevel(nullptr, MessageLevel::Warning);
    ApplyWidgetStyle(nullptr, "Ok", "SubStyle");
    EXPECT_EQ(GetWidgetStyle(nullptr, "SubStyle"), "");

    QLabel label;
    ApplyWidgetStyle(&label, "Ok", nullptr);
    // Without a name no property may be created, and this list would show one.
    EXPECT_TRUE(label.dynamicPropertyNames().isEmpty());
    EXPECT_EQ(GetWidgetStyle(&label, nullptr), "");
    EXPECT_EQ(GetWidgetStyle(&label, "SubStyle"), "") << "a missing property reads as an empty text";
}
