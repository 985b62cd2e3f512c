#pragma once

#include <Util/SimpleModel.h>
#include <Util/UndoHandlerStack.h>

#include <QWidget>

class QLabel;
class QPushButton;
class QUndoView;
class QVBoxLayout;

// Widgets that hover as one, undo that follows the innermost editor, fonts the application
// adds, a list model that reports clicks, and a timeline driving a property and a time text.
class BehavioursPage : public QWidget
{
    Q_OBJECT
public:
    explicit BehavioursPage(QWidget* parent = nullptr);
    ~BehavioursPage() override;

private:
    // Writes which item of the list was clicked.
    class ClickReport : public Zelvan::Util::ISimpleModelObserver
    {
    public:
        void OnClicked(const QString& uid) override;
        QLabel* label = nullptr;
    };

    QWidget* createHoverDemo();
    QWidget* createUndoDemo();
    QWidget* createFontDemo();
    QWidget* createModelDemo();
    QWidget* createTimelineDemo();

    void openEditor();
    void closeEditor();
    void showUndoState();

    Zelvan::Util::UndoHandlerStack m_undo;
    // The editors, outermost first; each sits inside the one before it.
    QList<QWidget*> m_editors;
    QVBoxLayout* m_editorsHost = nullptr;
    QLabel* m_undoTarget = nullptr;
    QUndoView* m_history = nullptr;
    QPushButton* m_closeEditor = nullptr;

    int m_addedFont = -1;
    ClickReport m_clickReport;
    QAbstractItemModel* m_actions = nullptr;
};
