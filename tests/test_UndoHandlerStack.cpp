/*
 * Tests a stack of QUndoStacks whose top one is active and has its state signals forwarded. The
 * fixture journals each forwarded signal together with the state seen at that moment, so the tests
 * compare the exact order of signals and not just the end result. The parameterised part then
 * pairs operations with receivers that interfere from inside the first signal, by deleting,
 * pushing, popping or undoing, and checks that the handler stays consistent. Stacks belong to the
 * tests throughout; the handler refers to them without owning them.
 */
#include <Util/UndoHandlerStack.h>

#include <QPointer>
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Zelvan::Util::UndoHandlerStack;

namespace {

using Journal = std::vector<std::string>;

// Records each forwarded signal with the active stack and the group's members at the time
// it arrives, so that the order of the steps inside push and pop can be seen.
class UndoHandlerStackTest : public ::testing::Test
{
protected:
    UndoHandlerStackTest()
    {
        a.setObjectName("a");
        b.setObjectName("b");
        // Makes one slot for both bool and int signals: std::to_string turns true into 1, so a
        // pushed stack a that can undo is journalled as "canUndo=1 active=a". The active stack is
        // read while the signal is being delivered, which shows whether it was switched before or
        // after.
        auto record = [this](const char* name) {
            return [this, name](auto value) {
                journal.push_back(std::string(name) + "=" + std::to_string(value) + " active="
                    + (handler.activeStack() ? handler.activeStack()->objectName().toStdString() : "none"));
                // A copy of the member list, as the group may change once the signal has returned.
                groupsAtSignal.push_back(group()->stacks());
            };
        };
        QObject::connect(&handler, &UndoHandlerStack::canRedoChanged, record("canRedo"));
        QObject::connect(&handler, &UndoHandlerStack::canUndoChanged, record("canUndo"));
        QObject::connect(&handler, &UndoHandlerStack::cleanChanged, record("clean"));
        QObject::connect(&handler, &UndoHandlerStack::indexChanged, record("index"));
    }

    // The group is reached as a child object of the handler, so these tests depend on the handler
    // being its QObject ancestor.
    QUndoGroup* group() const { return handler.findChild<QUndoGroup*>(); }

    // The commands do nothing themselves; they just move the index. After edit(a, 2) a stack has
    // count 2 and index 2, can undo, cannot redo and is not clean. The stack takes ownership of
    // the commands.
    static void edit(QUndoStack& stack, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            stack.push(new QUndoCommand(QStringLiteral("edit %1").arg(i)));
    }

    void clearJournal()
    {
        journal.clear();
        groupsAtSignal.clear();
    }

    // Declared ahead of the handler, so both stacks outlive it when the fixture is destroyed.
    QUndoStack a;
    QUndoStack b;
    UndoHandlerStack handler;
    Journal journal;
    std::vector<QList<QUndoStack*>> groupsAtSignal;
};

} // namespace

TEST_F(UndoHandlerStackTest, EmptyHasNoActiveStackAndPopsNothing)
{
    EXPECT_TRUE(handler.empty());
    EXPECT_EQ(handler.activeStack(), nullptr);
    EXPECT_FALSE(handler.canUndo());
    EXPECT_FALSE(handler.canRedo());
    // Without an active stack, undo, redo, pop and pushing null must all be harmless and silent,
    // as the empty journal shows at the end.
    handler.undo();
    handler.redo();
    EXPECT_EQ(handler.pop(), nullptr);
    handler.push(nullptr);
    EXPECT_TRUE(handler.empty());
    EXPECT_EQ(journal, Journal{});
}

TEST_F(UndoHandlerStackTest, PushMakesTheStackActiveAndForwardsItsState)
{
    edit(a, 2);
    handler.push(&a);
    // Activation reports the whole state in this order, with the new stack already active at the
    // first signal. The two edits moved a away from its clean index 0, hence clean=0 and index=2.
    EXPECT_EQ(journal, (Journal{"canUndo=1 active=a", "canRedo=0 active=a", "clean=0 active=a", "index=2 active=a"}));
    EXPECT_FALSE(handler.empty());
    EXPECT_EQ(handler.activeStack(), &a);
    EXPECT_TRUE(handler.canUndo());

    clearJournal();
    handler.push(&b);
    // The unedited stack b is at its clean index 0, hence clean=1. The values replace those of a,
    // which stays in the group below it.
    EXPECT_EQ(journal, (Journal{"canUndo=0 active=b", "canRedo=0 active=b", "clean=1 active=b", "index=0 active=b"}));
    EXPECT_EQ(handler.activeStack(), &b);
    EXPECT_FALSE(handler.canUndo());
    EXPECT_EQ(group()->stacks(), (QList<QUndoStack*>{&a, &b}));
}

TEST_F(UndoHandlerStackTest, PopActivatesTheStackBelowBeforeThePoppedOneLeavesTheGroup)
{
    edit(a, 2);
    handler.push(&a);
    handler.push(&b);
    clearJournal();

    EXPECT_EQ(handler.pop(), &b);
    EXPECT_EQ(journal, (Journal{"canUndo=1 active=a", "canRedo=0 active=a", "clean=0 active=a", "index=2 active=a"}));
    // The loop would pass with nothing recorded; the journal comparison above it rules that out.
    for (const QList<QUndoStack*>& members : groupsAtSignal)
        EXPECT_TRUE(members.contains(&b)) << "the popped stack left the group before the signals";

    EXPECT_EQ(handler.activeStack(), &a);
    EXPECT_EQ(group()->stacks(), QList<QUndoStack*>{&a});
    EXPECT_EQ(b.parent(), nullptr) << "the popped stack is the caller's";
    EXPECT_TRUE(handler.canUndo());
}

TEST_F(UndoHandlerStackTest, LastPopLeavesNoActiveStack)
{
    edit(a);
    handler.push(&a);
    clearJournal();

    EXPECT_EQ(handler.pop(), &a);
    // With no stack left, receivers get neutral values: nothing to undo or redo, clean, index 0.
    // That lets buttons bound to these signals switch off.
    EXPECT_EQ(journal,
        (Journal{"canUndo=0 active=none", "canRedo=0 active=none", "clean=1 active=none", "index=0 active=none"}));
    EXPECT_TRUE(handler.empty());
    EXPECT_EQ(handler.activeStack(), nullptr);
    EXPECT_FALSE(handler.canUndo());
    EXPECT_TRUE(group()->stacks().isEmpty());
    EXPECT_EQ(a.count(), 1) << "popping leaves the stack's history alone";

    clearJournal();
    EXPECT_EQ(handler.pop(), nullptr);
    EXPECT_EQ(journal, Journal{});
}

TEST_F(UndoHandlerStackTest, OnlyTheTopStackIsServed)
{
    handler.push(&a);
    handler.push(&b);
    clearJournal();

    // Moves a to index 3 and then back to 1, which makes a itself emit signals that must stop at
    // the handler.
    edit(a, 3);
    a.setIndex(1);
    EXPECT_EQ(journal, Journal{}) << "changes of a stack below the top are not forwarded";

    edit(b);
    // A change within the active stack arrives in QUndoStack's own order, index first, unlike the
    // order used on activation.
    EXPECT_EQ(journal, (Journal{"index=1 active=b", "canUndo=1 active=b", "canRedo=0 active=b", "clean=0 active=b"}));
    EXPECT_TRUE(handler.canUndo());

    clearJournal();
    handler.undo();
    EXPECT_EQ(b.index(), 0);
    EXPECT_EQ(a.index(), 1);
    EXPECT_TRUE(handler.canRedo());
    EXPECT_EQ(journal, (Journal{"index=0 active=b", "canUndo=0 active=b", "canRedo=1 active=b", "clean=1 active=b"}));

    clearJournal();
    // After the undo b is at index 0, already its clean index, so setClean emits nothing and the
    // journal holds just the four entries of the redo.
    b.setClean();
    b.redo();
    EXPECT_EQ(b.index(), 1);
    EXPECT_EQ(journal, (Journal{"index=1 active=b", "canUndo=1 active=b", "canRedo=0 active=b", "clean=0 active=b"}));
}

TEST_F(UndoHandlerStackTest, DeletedStacksAreForgotten)
{
    // Held by pointers so the test can delete them while they are pushed.
    auto below = std::make_unique<QUndoStack>();
    auto top = std::make_unique<QUndoStack>();
    edit(a);
    handler.push(&a);
    handler.push(below.get());
    handler.push(top.get());

    // Deletes from the middle first: the top must stay active, and the entry must be gone by the
    // time the top is deleted too, or a dead stack would be activated.
    below.reset();
    EXPECT_EQ(handler.activeStack(), top.get());
    top.reset();
    EXPECT_EQ(handler.activeStack(), &a) << "the stack below a deleted top becomes active";
    EXPECT_TRUE(handler.canUndo());

    EXPECT_EQ(handler.pop(), &a);
    EXPECT_EQ(handler.pop(), nullptr);
    EXPECT_TRUE(handler.empty());
}

TEST(UndoHandlerStack, LeavesTheStacksAliveWhenDestroyed)
{
    QUndoStack stack;
    stack.push(new QUndoCommand("edit"));
    {
        UndoHandlerStack handler;
        handler.push(&stack);
    }
    EXPECT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(stack.index(), 0);
}

namespace {

// An operation, and what a receiver of the first signal it forwards does meanwhile.
// DestroyTop deletes the top stack itself, so that the one below becomes active.
enum class Operation { Push, Pop, Undo, Redo, DestroyTop };
// Both enumerations are counted from 0 to their last member in ReentryCases and index the name
// tables in ReentryName. A new member needs a name at the same position, and one added at the end
// also needs the loop bound moved.
enum class Reaction { DestroyHandler, DestroyTop, DestroyBelow, PushAnother, Pop, Undo };

struct ReentryCase
{
    Operation operation;
    Reaction reaction;
};

std::vector<ReentryCase> ReentryCases()
{
    std::vector<ReentryCase> cases;
    // Five operations times six reactions make 30 pairs; dropping DestroyTop during Undo and Redo
    // leaves 28.
    for (int operation = 0; operation <= int(Operation::DestroyTop); ++operation) {
        for (int reaction = 0; reaction <= int(Reaction::Undo); ++reaction) {
            // QUndoStack does not survive being destroyed while it undoes or redoes.
            const bool stackInUse = (operation == int(Operation::Undo) || operation == int(Operation::Redo))
                && reaction == int(Reaction::DestroyTop);
            if (!stackInUse)
                cases.push_back({Operation(operation), Reaction(reaction)});
        }
    }
    return cases;
}

std::string ReentryName(const ::testing::TestParamInfo<ReentryCase>& info)
{
    static const char* const operations[] = {"Push", "Pop", "Undo", "Redo", "DestroyTop"};
    static const char* const reactions[] = {
        "DestroyHandler", "DestroyTop", "DestroyBelow", "PushAnother", "Pop", "Undo"};
    // Joins the two names, so popping while the lower stack is destroyed runs as
    // "Pop_DestroyBelow".
    return std::string(operations[int(info.param.operation)]) + "_" + reactions[int(info.param.reaction)];
}

class ReentrantReceiver : public ::testing::TestWithParam<ReentryCase>
{
};

} // namespace

TEST_P(ReentrantReceiver, LeavesTheStackUsable)
{
    const ReentryCase& row = GetParam();
    auto* handler = new UndoHandlerStack;
    // Turns null when a receiver deletes the handler; the raw pointer must not be used after that.
    const QPointer<UndoHandlerStack> alive(handler);
    std::vector<std::unique_ptr<QUndoStack>> owned;
    // Runs parallel to the owning vector: the same index means the same stack. Resetting an owner
    // keeps its slot, and the pointer here turns null.
    std::vector<QPointer<QUndoStack>> stacks;
    // Two commands with one undone leave index 1 of 2, so both undo and redo have something to do
    // and forward signals.
    const auto newStack = [&] {
        owned.push_back(std::make_unique<QUndoStack>());
        owned.back()->push(new QUndoCommand("edit"));
        owned.back()->push(new QUndoCommand("edit"));
        owned.back()->undo();
        stacks.push_back(owned.back().get());
        return owned.back().get();
    };
    // Index 0 is the lower stack and index 1 the top one. The third is made in any case but pushed
    // just by the Push operation.
    handler->push(newStack());
    handler->push(newStack());
    QUndoStack* const pushed = newStack();

    // Whatever a receiver does, the state it reads is whole: the active stack is a live one
    // exactly when a stack is pushed.
    const auto isLive = [&](QUndoStack* stack) {
        // Compares addresses without touching the stack. unique_ptr::reset clears its pointer
        // before deleting, so a stack whose destructor is still running already counts as not
        // live.
        return std::any_of(owned.begin(), owned.end(), [stack](const auto& live) { return live.get() == stack; });
    };
    const auto checkState = [&] {
        if (!alive)
            return;
        EXPECT_EQ(handler->empty(), handler->activeStack() == nullptr);
        EXPECT_TRUE(!handler->activeStack() || isLive(handler->activeStack())) << "the active stack is gone or going";
    };
    bool reacted = false;
    QUndoStack* poppedByReceiver = nullptr;
    const auto react = [&] {
        checkState();
        // The flag is set before the reaction runs, because the reaction can forward signals and
        // enter this function again. Later and nested calls just check the state.
        if (std::exchange(reacted, true))
            return;
        switch (row.reaction) {
        case Reaction::DestroyHandler:
            delete handler;
            break;
        case Reaction::DestroyTop:
            // Finds the owner of whichever stack is active now, which depends on the operation:
            // index 2 during Push, but index 0 during Pop, since the stack below is already active
            // then.
            if (handler->activeStack())
                owned[std::size_t(std::find(stacks.begin(), stacks.end(), handler->activeStack()) - stacks.begin())]
                    .reset();
            break;
        case Reaction::DestroyBelow:
            owned[0].reset();
            break;
        case Reaction::PushAnother:
            handler->push(newStack());
            break;
        case Reaction::Pop:
            poppedByReceiver = handler->pop();
            EXPECT_TRUE(!poppedByReceiver || isLive(poppedByReceiver)) << "pop handed out a stack that is going";
            break;
        case Reaction::Undo:
            handler->undo();
            break;
        }
        checkState();
    };
    // These three signals share one bool signature and fit in one list; indexChanged carries an
    // int and is connected separately.
    for (auto signal :
        {&UndoHandlerStack::canUndoChanged, &UndoHandlerStack::canRedoChanged, &UndoHandlerStack::cleanChanged})
        QObject::connect(handler, signal, react);
    QObject::connect(handler, &UndoHandlerStack::indexChanged, react);

    switch (row.operation) {
    case Operation::Push:
        handler->push(pushed);
        break;
    case Operation::Pop:
        handler->pop();
        break;
    case Operation::Undo:
        handler->undo();
        break;
    case Operation::Redo:
        handler->redo();
        break;
    case Operation::DestroyTop:
        owned[1].reset();
        break;
    }
    // Without a forwarded signal the reaction would not have run, and the case would prove
    // nothing.
    ASSERT_TRUE(reacted) << "the operation forwarded a signal";
    // The stack a receiver popped is the receiver's, alive.
    if (poppedByReceiver) {
        EXPECT_EQ(poppedByReceiver->count(), 2);
    }
    if (!alive)
        return;
    // The active stack is a live one, and every stack left pops off cleanly.
    for (int popped = 0; !handler->empty(); ++popped) {
        // Ends the test if popping does not shrink the handler. At most four stacks are pushed in
        // a case, so ten is not reached otherwise.
        ASSERT_LT(popped, 10);
        QUndoStack* const active = handler->activeStack();
        // Destroyed stacks leave null entries in the list, which a null active stack would match;
        // hence the extra test for null.
        EXPECT_TRUE(std::find(stacks.begin(), stacks.end(), active) != stacks.end() && active);
        EXPECT_EQ(handler->pop(), active);
    }
    EXPECT_EQ(handler->activeStack(), nullptr);
    delete handler;
}

INSTANTIATE_TEST_SUITE_P(UndoHandlerStack, ReentrantReceiver, ::testing::ValuesIn(ReentryCases()), ReentryName);
