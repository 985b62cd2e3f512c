#pragma once

/// @file
/// Undo stacks for nested editing contexts.

#include <Util/ZQtUtilExport.h>

#include <QObject>
#include <QVector>

class QUndoGroup;
class QUndoStack;

namespace Zelvan::Util {

/// Undo stacks in last-in-first-out order, the top one the active stack of one undo group:
/// one set of undo/redo operations and change signals always serves the innermost of
/// several nested editing contexts. Popping the top makes the one below active again.
/// The stacks are not owned: the caller creates and deletes them. A stack deleted while it
/// is pushed is forgotten; if it was the top, the one below becomes active, and the signals
/// announce that stack's state (or, when none is left, no active stack) once the deleted
/// one is gone: listeners never see the deleted stack, nor a moment without an active
/// stack while stacks are pushed.
class ZQTUTIL_EXPORT UndoHandlerStack : public QObject
{
    Q_OBJECT
public:
    /// An empty stack with an undo group of its own, owned by `parent` when it is not null.
    explicit UndoHandlerStack(QObject* parent = nullptr);
    ~UndoHandlerStack() override;

    /// Puts `stack` on top and makes it active. A null stack is ignored. A stack is
    /// pushed at most once at a time; this is not checked.
    void push(QUndoStack* stack);
    /// Takes the top stack off and returns it (the caller keeps owning it), after making
    /// the stack below active, so listeners see the new state while the popped stack is
    /// still in the group. Returns null, and emits nothing, when empty; null too if a
    /// listener destroyed the popped stack. Listeners may push, pop, undo, destroy stacks
    /// or destroy this object (but not destroy the stack that is undoing or redoing, which
    /// QUndoStack does not survive: use deleteLater()).
    QUndoStack* pop();

    /// The top stack; null when empty.
    QUndoStack* activeStack() const;
    /// Whether the top stack can undo; false when empty.
    bool canUndo() const;
    /// Whether the top stack can redo; false when empty.
    bool canRedo() const;
    /// True when no stack is pushed.
    bool empty() const;

    /// Undoes on the top stack; nothing when empty.
    void undo();
    /// Redoes on the top stack; nothing when empty.
    void redo();

Q_SIGNALS:
    /// The active (top) stack's canRedo changed, or another stack became active. Like the
    /// other signals, forwarded from the undo group: it reports the active stack only.
    void canRedoChanged(bool canRedo);
    /// The active stack's canUndo changed.
    void canUndoChanged(bool canUndo);
    /// The active stack's clean state changed.
    void cleanChanged(bool clean);
    /// The active stack's index changed.
    void indexChanged(int idx);

private:
    bool inStepWithGroup() const;
    void forget(QUndoStack* stack);
    bool activate(QUndoStack* stack);

    QUndoGroup* m_group;
    QVector<QUndoStack*> m_stacks;
};

} // namespace Zelvan::Util
