#include "Util/UndoHandlerStack.h"

#include <QPointer>
#include <QUndoGroup>
#include <QUndoStack>

namespace Zelvan::Util {

UndoHandlerStack::UndoHandlerStack(QObject* parent) : QObject(parent), m_group(new QUndoGroup(this))
{
    // The group's own announcements reach listeners only while its active stack is the
    // top. It falls out of step when the active stack is destroyed: the dying stack leaves
    // the group, which announces that no stack is active, before this object hears of it
    // (destroyed()). Listeners would see no active stack while the dying one is still the
    // top, and a listener that pops would be handed it. forget() announces the new state
    // instead, once the stack is gone.
    connect(m_group, &QUndoGroup::canRedoChanged, this, [this](bool canRedo) {
        if (inStepWithGroup())
            emit canRedoChanged(canRedo);
    });
    connect(m_group, &QUndoGroup::canUndoChanged, this, [this](bool canUndo) {
        if (inStepWithGroup())
            emit canUndoChanged(canUndo);
    });
    connect(m_group, &QUndoGroup::cleanChanged, this, [this](bool clean) {
        if (inStepWithGroup())
            emit cleanChanged(clean);
    });
    connect(m_group, &QUndoGroup::indexChanged, this, [this](int idx) {
        if (inStepWithGroup())
            emit indexChanged(idx);
    });
}

// The group, a child, lets go of its stacks without deleting them.
UndoHandlerStack::~UndoHandlerStack() = default;

void UndoHandlerStack::push(QUndoStack* stack)
{
    if (!stack)
        return;
    m_stacks.append(stack);
    // The group drops a stack that is destroyed; the vector must not keep it either.
    connect(stack, &QObject::destroyed, this, [this, stack] { forget(stack); });
    m_group->addStack(stack);
    activate(stack);
}

QUndoStack* UndoHandlerStack::pop()
{
    if (m_stacks.isEmpty())
        return nullptr;
    QUndoStack* removed = m_stacks.takeLast();
    disconnect(removed, &QObject::destroyed, this, nullptr);
    const QPointer<QUndoStack> popped(removed);
    // Listeners may have destroyed this handler, with its group, or the popped stack.
    if (activate(m_stacks.isEmpty() ? nullptr : m_stacks.last()) && popped)
        m_group->removeStack(removed);
    return popped;
}

QUndoStack* UndoHandlerStack::activeStack() const
{
    return m_group->activeStack();
}

bool UndoHandlerStack::canUndo() const
{
    return m_group->canUndo();
}

bool UndoHandlerStack::canRedo() const
{
    return m_group->canRedo();
}

bool UndoHandlerStack::empty() const
{
    return m_stacks.isEmpty();
}

void UndoHandlerStack::undo()
{
    m_group->undo();
}

void UndoHandlerStack::redo()
{
    m_group->redo();
}

bool UndoHandlerStack::inStepWithGroup() const
{
    return m_group->activeStack() == (m_stacks.isEmpty() ? nullptr : m_stacks.last());
}

// `stack` is being destroyed (only its address is used) and has already left the group,
// which left the group without an active stack if it was the top, unannounced.
void UndoHandlerStack::forget(QUndoStack* stack)
{
    const bool wasTop = !m_stacks.isEmpty() && m_stacks.last() == stack;
    m_stacks.removeAll(stack);
    if (wasTop)
        activate(m_stacks.isEmpty() ? nullptr : m_stacks.last());
}

// The group announces a new active stack itself, but reads the stack again between its
// signals, which listeners that pop, push or destroy stacks make it read from a stack that
// is gone. So it changes silently, and the state is announced here, in the group's order,
// each value read when it is sent. False if a listener destroyed this object.
bool UndoHandlerStack::activate(QUndoStack* stack)
{
    m_group->blockSignals(true);
    m_group->setActiveStack(stack);
    m_group->blockSignals(false);
    const QPointer<UndoHandlerStack> self(this);
    emit canUndoChanged(canUndo());
    if (self)
        emit canRedoChanged(canRedo());
    if (self)
        emit cleanChanged(!activeStack() || activeStack()->isClean());
    if (self)
        emit indexChanged(activeStack() ? activeStack()->index() : 0);
    return self;
}

} // namespace Zelvan::Util
