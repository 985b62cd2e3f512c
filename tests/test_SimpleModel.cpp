#include <Util/SimpleModel.h>

#include "support/QtVersions.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QSignalSpy>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>

#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using Zelvan::Util::ISimpleModelObserver;
using Zelvan::Util::SimpleModel;

namespace {

// The role numbers are the contract with callers that address roles by number.
constexpr int uidRole = 257;
constexpr int titleRole = 258;
constexpr int iconPathRole = 259;
constexpr int clickRole = 260;
constexpr int subscribeRole = 261;
constexpr int unsubscribeRole = 262;

using Journal = std::vector<std::string>;

// Keeps only a reference to the journal, so the journal must be declared before the observer and
// outlive it.
class Observer : public ISimpleModelObserver
{
public:
    Observer(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}
    void OnClicked(const QString& uid) override
    {
        // Recorded before the action runs, so entries made by a nested click land after this one.
        m_journal.push_back(m_name + ":" + uid.toStdString());
        // The member is emptied before the call, so an action that clicks again re-enters
        // OnClicked without running itself twice.
        if (onClicked)
            std::exchange(onClicked, nullptr)();
    }
    // Run once, at the next click.
    std::function<void()> onClicked;

private:
    std::string m_name;
    Journal& m_journal;
};

// Taking the base pointer converts an Observer* first, so the variant holds exactly
// ISimpleModelObserver* and not a pointer to the derived class.
QVariant carrying(ISimpleModelObserver* observer)
{
    return QVariant::fromValue(observer);
}

// An index of `model` that index() would refuse to make (a row past the end, another
// column), as a stale or hand-made index can be: only the model's own createIndex makes
// one, reached here through a class that derives from the model's base.
QModelIndex madeIndex(const QAbstractItemModel* model, int row, int column)
{
    struct Maker : QAbstractItemModel
    {
        static QModelIndex make(const QAbstractItemModel* of, int row, int column)
        {
            // The form with an id, the one overload that Qt 5 and Qt 6 declare alike.
            const auto create =
                static_cast<QModelIndex (QAbstractItemModel::*)(int, int, quintptr) const>(&Maker::createIndex);
            return (of->*create)(row, column, 0);
        }
    };
    return Maker::make(model, row, column);
}

// Everything through the QAbstractItemModel* that Create returns, as a view would.
class SimpleModelTest : public ::testing::Test
{
protected:
    // Members are initialized in declaration order, so titleCalls and owner exist before Create
    // gets them. On destruction the observers and the journal go first and owner then deletes the
    // model, which must not call observers that are still subscribed.
    SimpleModelTest()
        : model(SimpleModel::Create(
            {"video_cut", "audio_mute", "about"},
            [this](const QString& uid) {
                ++titleCalls;
                return "Title of " + uid;
            },
            &owner))
    {}

    bool subscribe(ISimpleModelObserver* observer) { return model->setData({}, carrying(observer), subscribeRole); }
    bool unsubscribe(ISimpleModelObserver* observer) { return model->setData({}, carrying(observer), unsubscribeRole); }
    // A row outside the model yields an invalid index, which is the same as clicking on no row.
    bool click(int row) { return model->setData(model->index(row, 0), QVariant(), clickRole); }

    int titleCalls = 0;
    QObject owner;
    QAbstractItemModel* model;
    Journal journal;
    Observer a{"a", journal};
    Observer b{"b", journal};
    Observer c{"c", journal};
};

} // namespace

TEST_F(SimpleModelTest, ExposesTheRowsThroughTheRoleTable)
{
    // The static type is only QAbstractItemModel, so the concrete class is checked through the
    // meta object.
    EXPECT_STREQ(model->metaObject()->className(), "Zelvan::Util::SimpleModel");
    EXPECT_EQ(model->parent(), &owner);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    EXPECT_EQ(model->columnCount(), 1);

    const QModelIndex index = model->index(0, 0);
    EXPECT_EQ(model->data(index, uidRole), QVariant("video_cut"));
    EXPECT_EQ(model->data(index, titleRole), QVariant("Title of video_cut"));
    EXPECT_EQ(model->data(index, iconPathRole), QVariant("qrc:/icons/video/cut.png"));
    EXPECT_EQ(model->data(model->index(2, 0), uidRole), QVariant("about"));
    // The roles that setData handles cannot be read, and neither can 263, one past the last role.
    for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), clickRole, subscribeRole, unsubscribeRole, 263})
        EXPECT_FALSE(model->data(index, role).isValid()) << "role " << role;

    // Subscribing and unsubscribing have no name here although setData handles them, so they can
    // be reached only by number.
    const QHash<int, QByteArray> expectedNames{{257, "Uid"}, {258, "Title"}, {259, "IconPath"}, {260, "Click"}};
    EXPECT_EQ(model->roleNames(), expectedNames);
    EXPECT_EQ(model->flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
}

TEST_F(SimpleModelTest, CallsTheTitleFunctionForEveryRequest)
{
    const QModelIndex index = model->index(1, 0);
    model->data(index, titleRole);
    model->data(index, titleRole);
    model->data(index, uidRole);
    // Three reads, two of them for the title: the result is not cached, and neither creating the
    // model nor reading a uid calls the function.
    EXPECT_EQ(titleCalls, 2);
}

TEST_F(SimpleModelTest, IndexesOfOtherModelsAndMissingRowsGiveNothing)
{
    QStringListModel other(QStringList{"x", "y", "z", "w"});
    const QModelIndex foreign = other.index(3, 0);
    EXPECT_FALSE(model->data(foreign, uidRole).isValid());
    EXPECT_FALSE(model->data(QModelIndex(), uidRole).isValid());

    ASSERT_TRUE(subscribe(&a));
    EXPECT_FALSE(model->setData(foreign, QVariant(), clickRole));

    const QModelIndex madeIndexes[] = {madeIndex(model, 3, 0), madeIndex(model, 0, 1)};
    for (const QModelIndex& index : madeIndexes) {
        SCOPED_TRACE(::testing::Message() << "row " << index.row() << ", column " << index.column());
        ASSERT_TRUE(index.isValid());
        ASSERT_EQ(index.model(), model);
        for (const int role : {uidRole, titleRole, iconPathRole})
            EXPECT_FALSE(model->data(index, role).isValid()) << "role " << role;
        EXPECT_FALSE(model->setData(index, QVariant(), clickRole));
    }
    EXPECT_EQ(journal, Journal{});
    EXPECT_EQ(titleCalls, 0);
}

TEST_F(SimpleModelTest, ClickNotifiesEveryObserverInSubscriptionOrder)
{
    // A click is an event and not a change of data, so views must get no dataChanged from it.
    QSignalSpy dataChanged(model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(click(0)) << "a click with no observers is still handled";

    // The order c, a, b differs from both the names and the declarations, so observers kept sorted
    // by either would fail.
    EXPECT_TRUE(subscribe(&c));
    EXPECT_TRUE(subscribe(&a));
    EXPECT_TRUE(subscribe(&b));
    EXPECT_TRUE(click(1));
    EXPECT_EQ(journal, (Journal{"c:audio_mute", "a:audio_mute", "b:audio_mute"}));
    EXPECT_EQ(dataChanged.count(), 0);
}

TEST_F(SimpleModelTest, ObserverIsSubscribedOnceAndUnsubscribedOnce)
{
    EXPECT_TRUE(subscribe(&a));
    // True means that the role was handled, not that something changed: the repeat adds no second
    // entry, and one click gives one line.
    EXPECT_TRUE(subscribe(&a));
    click(0);
    EXPECT_EQ(journal, Journal{"a:video_cut"});

    EXPECT_TRUE(unsubscribe(&a));
    EXPECT_TRUE(unsubscribe(&a));
    click(0);
    // Still the single entry of the first click, as the second click found nobody subscribed.
    EXPECT_EQ(journal, Journal{"a:video_cut"});
}

TEST_F(SimpleModelTest, RolesAreHandledOnlyOnTheirKindOfIndex)
{
    const QModelIndex row = model->index(0, 0);
    EXPECT_FALSE(model->setData(row, carrying(&a), subscribeRole));
    EXPECT_FALSE(model->setData(row, carrying(&a), unsubscribeRole));
    EXPECT_FALSE(model->setData(QModelIndex(), QVariant(), clickRole));
    // Roles that are read-only, unknown or Qt's own are refused on both kinds of index.
    for (int role : {int(Qt::EditRole), uidRole, titleRole, iconPathRole, 263}) {
        EXPECT_FALSE(model->setData(row, "x", role)) << "role " << role;
        EXPECT_FALSE(model->setData(QModelIndex(), carrying(&a), role)) << "role " << role;
    }
    // A refused call could still have stored the observer, and only a real click shows that it did
    // not.
    click(0);
    EXPECT_EQ(journal, Journal{}) << "nothing was subscribed";
}

TEST_F(SimpleModelTest, ValueWithoutAnObserverSubscribesNothing)
{
    // An empty variant, a number, a null pointer and a text all count as handled but leave no
    // observer behind. The click afterwards would call through a null pointer if one had been
    // stored.
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(), subscribeRole));
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant(42), subscribeRole));
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant::fromValue<ISimpleModelObserver*>(nullptr), subscribeRole));
    EXPECT_TRUE(model->setData(QModelIndex(), QVariant("a"), unsubscribeRole));
    EXPECT_TRUE(click(2));
    EXPECT_EQ(journal, Journal{});
}

// Each case subscribes a, b and c, then clicks row 1 twice. During the first click a runs the
// case's action once, while the model is still going through its observers.
TEST(SimpleModel, ObserversMayChangeTheModelTheyAreToldAbout)
{
    // Under AddressSanitizer, calling a destroyed observer or touching the destroyed model
    // would be a use after free.
    enum class Inside { DestroyTheModel, UnsubscribeAndDestroyAnother, UnsubscribeItself, ClickAgain };
    struct Case
    {
        const char* name;
        Inside inside;
        // Entries of both clicks together, or of the first alone when the model is gone.
        Journal expected;
    };
    // In "click again", a is told of "about" and clicks row 0, so all three hear "video_cut"
    // before b and c get the rest of the outer click. The second click adds three more, nine in
    // all. In the second case b is skipped within the very click that destroyed it, while c is
    // still told.
    const Case cases[] = {
        {"destroy the model", Inside::DestroyTheModel, {"a:about"}},
        {"unsubscribe and destroy another observer", Inside::UnsubscribeAndDestroyAnother,
            {"a:about", "c:about", "a:about", "c:about"}},
        {"unsubscribe itself", Inside::UnsubscribeItself, {"a:about", "b:about", "c:about", "b:about", "c:about"}},
        {"click again", Inside::ClickAgain,
            {"a:about", "a:video_cut", "b:video_cut", "c:video_cut", "b:about", "c:about", "a:about", "b:about",
                "c:about"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Journal journal;
        // The model has no parent, so the test deletes it. QPointer turns null when the action has
        // already done so, which makes the later check and the final delete work in every case.
        QPointer<QAbstractItemModel> model = SimpleModel::Create({"video_cut", "about"}, {}, nullptr);
        Observer a{"a", journal};
        // On the heap, so that the action can destroy it in the middle of a notification.
        auto b = std::make_unique<Observer>("b", journal);
        Observer c{"c", journal};
        for (ISimpleModelObserver* observer : {static_cast<ISimpleModelObserver*>(&a),
                 static_cast<ISimpleModelObserver*>(b.get()), static_cast<ISimpleModelObserver*>(&c)})
            model->setData({}, carrying(observer), subscribeRole);
        a.onClicked = [&] {
            switch (row.inside) {
            case Inside::DestroyTheModel:
                // Runs inside the model's own setData, which must then return true without
                // touching its members and without telling b and c.
                delete model.data();
                break;
            case Inside::UnsubscribeAndDestroyAnother:
                // Unsubscribing comes first, because the model holds a plain pointer and would
                // otherwise keep one to a destroyed observer.
                model->setData({}, carrying(b.get()), unsubscribeRole);
                b.reset();
                break;
            case Inside::UnsubscribeItself:
                model->setData({}, carrying(&a), unsubscribeRole);
                break;
            case Inside::ClickAgain:
                model->setData(model->index(0, 0), QVariant(), clickRole);
                break;
            }
        };
        // Then once more, unchanged, if the model is still there.
        EXPECT_TRUE(model->setData(model->index(1, 0), QVariant(), clickRole));
        if (model)
            model->setData(model->index(1, 0), QVariant(), clickRole);
        EXPECT_EQ(journal, row.expected);
        delete model.data();
    }
}

TEST(SimpleModel, ObserverPointerTravelsInAVariant)
{
    Journal journal;
    Observer observer("o", journal);
    const QVariant value = QVariant::fromValue<ISimpleModelObserver*>(&observer);
    EXPECT_STREQ(value.typeName(), "Zelvan::Util::ISimpleModelObserver*");
    // Looking the type up by its name must give the same id that the variant carries.
    EXPECT_EQ(ZQtUtilTest::metaTypeId("Zelvan::Util::ISimpleModelObserver*"), value.userType());
    EXPECT_EQ(value.value<ISimpleModelObserver*>(), &observer);
}

TEST(SimpleModel, CreateTakesTheArgumentsOver)
{
    QStringList items{"one", "two"};
    std::function<QString(const QString&)> title = [](const QString& uid) { return uid.toUpper(); };
    std::unique_ptr<QAbstractItemModel> model(SimpleModel::Create(std::move(items), std::move(title), nullptr));
    // Both sources being empty shows that the arguments were moved into the model and not copied.
    EXPECT_TRUE(items.isEmpty());
    EXPECT_FALSE(title);
    EXPECT_EQ(model->parent(), nullptr);
    EXPECT_EQ(model->data(model->index(1, 0), titleRole), QVariant("TWO"));
}

TEST(SimpleModel, EmptyListAndMissingTitleFunction)
{
    std::unique_ptr<QAbstractItemModel> empty(SimpleModel::Create(
        {}, [](const QString& uid) { return uid; }, nullptr));
    EXPECT_EQ(empty->rowCount(), 0);
    EXPECT_FALSE(empty->index(0, 0).isValid());

    std::unique_ptr<QAbstractItemModel> untitled(SimpleModel::Create({"x"}, {}, nullptr));
    // Calling an empty std::function would throw, so the title is an invalid variant instead, and
    // the other roles keep working.
    EXPECT_FALSE(untitled->data(untitled->index(0, 0), titleRole).isValid());
    EXPECT_EQ(untitled->data(untitled->index(0, 0), uidRole), QVariant("x"));
}

struct IconCase
{
    // Becomes the last part of the test's name, so it may hold only letters and digits.
    const char* name;
    const char* uid;
    const char* path;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IconCase; without it failures print the raw bytes.
void PrintTo(const IconCase& row, std::ostream* os)
{
    *os << row.name;
}

class SimpleModelIconPath : public ::testing::TestWithParam<IconCase>
{
};

TEST_P(SimpleModelIconPath, ReplacesEveryUnderscoreWithASlash)
{
    std::unique_ptr<QAbstractItemModel> model(SimpleModel::Create(
        {GetParam().uid}, [](const QString& uid) { return uid; }, nullptr));
    EXPECT_EQ(model->data(model->index(0, 0), iconPathRole).toString(), QString(GetParam().path));
}

// Each underscore is replaced on its own, so "a__b" gives "a//b" with nothing collapsed, and a
// percent sign passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Uids, SimpleModelIconPath,
    ::testing::Values(IconCase{"NoUnderscore", "about", "qrc:/icons/about.png"},
        IconCase{"One", "video_cut", "qrc:/icons/video/cut.png"}, IconCase{"Several", "a_b_c", "qrc:/icons/a/b/c.png"},
        IconCase{"Doubled", "a__b", "qrc:/icons/a//b.png"}, IconCase{"Empty", "", "qrc:/icons/.png"},
        IconCase{"Percent", "100%_done", "qrc:/icons/100%/done.png"}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return info.param.name; });

// The tester examines the model as soon as it is constructed. It is declared after the model so
// that it is destroyed first.
TEST(SimpleModel, KeepsTheRulesOfQtModels)
{
    std::unique_ptr<QAbstractItemModel> model(SimpleModel::Create(
        {"a", "b_c", "d"}, [](const QString& uid) { return uid; }, nullptr));
    // Fatal: a broken rule aborts the suite.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model->rowCount(), 3);
}

namespace {

// How a widget application shows the model: the title as text, the icon path as an icon.
class TitleDelegate : public QStyledItemDelegate
{
public:
    // Mutable because initStyleOption is const.
    mutable std::vector<QString> paintedTitles;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base goes first, since it fills the option from the display role and would overwrite
        // a text set earlier.
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = index.data(titleRole).toString();
        // The base sets this flag only if the display role has a value, which this model does not
        // give. Without it the style reserves no room for the text.
        option->features |= QStyleOptionViewItem::HasDisplay;
        paintedTitles.push_back(option->text);
    }
};

} // namespace

TEST(SimpleModel, ListViewShowsTheRowsAndReportsClicks)
{
    Journal journal;
    Observer observer("view", journal);
    TitleDelegate delegate;
    // Declared after the observer and the delegate so that it is destroyed before them: it owns
    // neither, but it does own the model, as its parent.
    QListView view;
    view.setItemDelegate(&delegate);
    view.setModel(SimpleModel::Create(
        {"first", "second", "third"}, [](const QString& uid) { return QStringLiteral("<%1>").arg(uid); }, &view));
    view.model()->setData({}, QVariant::fromValue<ISimpleModelObserver*>(&observer), subscribeRole);
    // The view does not write to the model on a click by itself, so its signal is turned into the
    // click role here.
    QObject::connect(&view, &QListView::clicked,
        [&view](const QModelIndex& index) { view.model()->setData(index, QVariant(), clickRole); });
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Computing sizes also calls initStyleOption, so titles recorded before the grab do not prove
    // that anything was painted.
    delegate.paintedTitles.clear();
    const QImage picture = view.viewport()->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_NE(std::find(delegate.paintedTitles.begin(), delegate.paintedTitles.end(), "<second>"),
        delegate.paintedTitles.end());
    // The rectangle is in viewport coordinates, which is why the click below goes to the viewport
    // and not to the view.
    const QRect second = view.visualRect(view.model()->index(1, 0));
    EXPECT_TRUE(second.isValid());
    EXPECT_GT(second.top(), view.visualRect(view.model()->index(0, 0)).top());

    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    // The observer gets the uid "second" and not the displayed title "<second>".
    EXPECT_EQ(journal, Journal{"view:second"});
    EXPECT_EQ(view.currentIndex().row(), 1);
}
