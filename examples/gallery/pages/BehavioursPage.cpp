/*
 * Fills a gallery page with five group boxes, one from each create function, which the constructor
 * places in a grid. Undo is the part with lasting state: openEditor() and closeEditor() keep the
 * list of nested editors and the stack of undo histories in step, and showUndoState() then
 * refreshes the widgets that depend on both. The list demo talks to its model through setData()
 * with special roles, and the destructor takes the page's observer out again. On the timeline the
 * slider is the single source of time: playing moves the slider, and its valueChanged signal
 * updates the badge and the two time texts.
 */
#include "pages/BehavioursPage.h"

#include <Base/Widget/StyleHelpers.h>
#include <Util/FontDatabase.h>
#include <Util/HoverGroup.h>
#include <Util/PropertyTimeSwitcher.h>
#include <Util/TimeUpdater.h>

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QUndoStack>
#include <QUndoView>
#include <QVBoxLayout>

using Zelvan::Util::FontDatabase;
using Zelvan::Util::HoverGroup;
using Zelvan::Util::ISimpleModelObserver;
using Zelvan::Util::PropertyTimeSwitcher;
using Zelvan::Util::SimpleModel;
using Zelvan::Util::TimeUpdater;

namespace {

// Not part of the tree: a font of fonts-dejavu-core that the showcase adds at run time.
const QString s_addedFontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
// In milliseconds, and also the slider's maximum: one slider step stands for one millisecond, so
// the same number serves as range, end value and longest playing time.
constexpr int s_timelineLength = 10000;

// Lights up while the mouse is over it, or over any tile of its hover group.
class HoverTile : public QFrame
{
public:
    explicit HoverTile(const QString& text)
    {
        setObjectName("hoverTile");
        setMinimumWidth(80);
        setFixedHeight(44);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

protected:
    // Rather than enterEvent(), whose argument is a QEnterEvent on Qt 6 and a QEvent on Qt 5.
    bool event(QEvent* event) override
    {
        // Enter and Leave just set the property on the way; the event still goes on to QFrame, so
        // nothing is swallowed.
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            setHovered(event->type() == QEvent::Enter);
        return QFrame::event(event);
    }

private:
    void setHovered(bool hovered)
    {
        // A style sheet that selects on a dynamic property is not evaluated again when the
        // property changes, so the tile is repolished, and only after the new value is in place.
        setProperty("hovered", hovered);
        ::Util::repolishWidget(this);
    }
};

// The editors' document: a line of words, shown in a label.
class Words : public QLabel
{
public:
    Words() { showWords(); }
    void append(const QString& word)
    {
        m_words.append(word);
        showWords();
    }
    // Needs at least one word, as QStringList::removeLast() must not be called on an empty list.
    // AddWordCommand keeps to this: its undo() follows a redo() that appended.
    void removeLast()
    {
        m_words.removeLast();
        showWords();
    }

private:
    void showWords() { setText(m_words.isEmpty() ? QObject::tr("(no words)") : m_words.join(' ')); }

    QStringList m_words;
};

// Undoes by position, not by value. An undo stack reverts its commands in the opposite order, so
// the last word is the one this command appended: after "outer" and "words", the first undo
// removes "words".
class AddWordCommand : public QUndoCommand
{
public:
    AddWordCommand(Words* words, const QString& word)
        : QUndoCommand(QObject::tr("Add \"%1\"").arg(word)), m_words(words), m_word(word)
    {}
    // QUndoStack::push() calls redo() itself, so this also makes the first append. Adding the word
    // to the label anywhere else would show it twice.
    void redo() override { m_words->append(m_word); }
    void undo() override { m_words->removeLast(); }

private:
    // Not owned. The label and the stack that holds the command belong to the same WordEditor.
    Words* m_words;
    QString m_word;
};

// One editing context with an undo history of its own.
class WordEditor : public QGroupBox
{
public:
    // The depth counts from 1 and serves the title alone; the nesting itself comes from where
    // openEditor() puts the editor.
    explicit WordEditor(int depth)
        : QGroupBox(QObject::tr("Editor %1").arg(depth)), stack(new QUndoStack(this)), m_words(new Words)
    {
        setObjectName("wordEditor");
        auto* word = new QLineEdit;
        word->setPlaceholderText(QObject::tr("Word + Enter"));
        word->setMaximumWidth(130);
        connect(word, &QLineEdit::returnPressed, this, [this, word] {
            // Enter on an empty field pushes no command, so the history gets no step without a
            // word.
            if (!word->text().isEmpty())
                add(word->text());
            word->clear();
        });
        auto* row = new QHBoxLayout;
        row->addWidget(word);
        row->addWidget(m_words, 1);
        layout = new QVBoxLayout(this);
        layout->addLayout(row);
    }

    // Goes through the stack, so that the word is shown and recorded in one step.
    void add(const QString& word) { stack->push(new AddWordCommand(m_words, word)); }

    QUndoStack* const stack;
    // Public because openEditor() adds the next editor to its end, which places that editor inside
    // this one.
    QVBoxLayout* layout;

private:
    Words* m_words;
};

// Shows a SimpleModel row as its title and icon. The model addresses icons as QML does
// ("qrc:/icons/..."); widgets open the same resource as ":/icons/...".
class ActionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Used for painting and for the size hint alike, so the title and icon set here count in both.
    // The base class fills the option first, and its text and icon are then replaced.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = index.data(SimpleModel::TitleRole).toString();
        // The base class sets these flags for data it finds under the standard roles. They are set
        // here because the text and icon come from the model's own roles, and the style leaves out
        // what is not flagged.
        option->features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        option->icon = icon(index.data(SimpleModel::IconPathRole).toString());
        option->decorationSize = QSize(24, 24);
    }

private:
    // Loads an icon once for each path, since initStyleOption() asks for it again at every
    // repaint.
    QIcon icon(QString path) const
    {
        auto found = m_icons.find(path);
        if (found == m_icons.end()) {
            // Cutting three characters keeps the colon: "qrc:/icons/a.svg" becomes
            // ":/icons/a.svg". A path without the prefix is used unchanged.
            const QString resource = path.startsWith("qrc:") ? path.mid(3) : path;
            found = m_icons.insert(path, QIcon(resource));
        }
        return *found;
    }

    // Keyed by the path as the model gives it, before the prefix is cut. Mutable because the const
    // initStyleOption() has to fill it.
    mutable QHash<QString, QIcon> m_icons;
};

} // namespace

// Writes to the label without testing it, so the label must be set before the observer is
// subscribed.
void BehavioursPage::ClickReport::OnClicked(const QString& uid)
{
    label->setText(QObject::tr("The list reported a click on \"%1\".").arg(uid));
}

BehavioursPage::BehavioursPage(QWidget* parent) : QWidget(parent)
{
    // Has to come before createFontDemo(), which lists the added families while it builds its box.
    // Without the file m_addedFont stays -1, which the destructor takes as nothing to remove.
    if (QFile::exists(s_addedFontFile))
        m_addedFont = FontDatabase::addApplicationFont(s_addedFontFile);

    auto* layout = new QGridLayout(this);
    layout->addWidget(createHoverDemo(), 0, 0);
    layout->addWidget(createFontDemo(), 0, 1);
    layout->addWidget(createUndoDemo(), 1, 0);
    layout->addWidget(createModelDemo(), 1, 1);
    layout->addWidget(createTimelineDemo(), 2, 0, 1, 2);
    // Spare width is shared 3 to 2 between the columns, and spare height goes to the middle row
    // with the editors and the list.
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);
    layout->setRowStretch(1, 1);
}

BehavioursPage::~BehavioursPage()
{
    // m_clickReport is a member, so it is destroyed before the QWidget base class deletes the
    // page's children. Unsubscribing here keeps the model from holding a pointer to an observer
    // that is gone.
    m_actions->setData(
        QModelIndex(), QVariant::fromValue<ISimpleModelObserver*>(&m_clickReport), SimpleModel::UnsubscribeRole);
    if (m_addedFont != -1)
        FontDatabase::removeApplicationFont(m_addedFont);
}

QWidget* BehavioursPage::createHoverDemo()
{
    auto* group = new QGroupBox(tr("Hover group"));
    auto* tiles = new QHBoxLayout;
    auto* hover = new HoverGroup(group);
    QList<HoverTile*> members;
    for (const QString& name : {tr("Play"), tr("Pause"), tr("Stop")}) {
        auto* tile = new HoverTile(name);
        tiles->addWidget(tile);
        hover->addItem(tile);
        members.append(tile);
    }
    // Left out, the third tile is no longer lit by the others, yet its own hover still
    // lights them: its filter stays installed.
    auto* third = new QCheckBox(tr("\"Stop\" is lit with the group"));
    // Ticked before the connection is made: "Stop" has already joined the group in the loop, and a
    // toggled signal now would add it a second time.
    third->setChecked(true);
    HoverTile* stop = members.last();
    connect(third, &QCheckBox::toggled, this, [hover, stop](bool joined) {
        if (joined)
            hover->addItem(stop);
        else
            hover->removeItem(stop);
    });

    auto* layout = new QVBoxLayout(group);
    auto* hint = new QLabel(tr("Point at any tile: the whole group lights up."));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addLayout(tiles);
    layout->addWidget(third);
    return group;
}

QWidget* BehavioursPage::createUndoDemo()
{
    auto* group = new QGroupBox(tr("Undo follows the innermost editor"));
    auto* undo = new QPushButton(tr("Undo"));
    auto* redo = new QPushButton(tr("Redo"));
    auto* open = new QPushButton(tr("Nest an editor"));
    m_closeEditor = new QPushButton(tr("Close it"));
    m_undoTarget = new QLabel;
    m_undoTarget->setWordWrap(true);
    m_history = new QUndoView;
    m_history->setEmptyLabel(tr("<opened>"));
    m_history->setMaximumWidth(120);

    // The buttons are tied to m_undo and not to one editor's history, so they need no new
    // connections when an editor opens or closes.
    connect(undo, &QPushButton::clicked, &m_undo, &Zelvan::Util::UndoHandlerStack::undo);
    connect(redo, &QPushButton::clicked, &m_undo, &Zelvan::Util::UndoHandlerStack::redo);
    connect(&m_undo, &Zelvan::Util::UndoHandlerStack::canUndoChanged, undo, &QPushButton::setEnabled);
    connect(&m_undo, &Zelvan::Util::UndoHandlerStack::canRedoChanged, redo, &QPushButton::setEnabled);
    connect(open, &QPushButton::clicked, this, &BehavioursPage::openEditor);
    connect(m_closeEditor, &QPushButton::clicked, this, &BehavioursPage::closeEditor);
    // There is nothing to undo yet. The signals are connected before the first editors open below,
    // so the changes those bring can reach the buttons.
    undo->setEnabled(false);
    redo->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {undo, redo, open, m_closeEditor})
        buttons->addWidget(button);
    buttons->addStretch();
    m_editorsHost = new QVBoxLayout;
    auto* body = new QHBoxLayout;
    body->addLayout(m_editorsHost, 1);
    body->addWidget(m_history);

    auto* layout = new QVBoxLayout(group);
    layout->addLayout(buttons);
    layout->addWidget(m_undoTarget);
    layout->addLayout(body, 1);

    // Comes last because openEditor() and showUndoState() use m_editorsHost, m_undoTarget,
    // m_history and m_closeEditor. The page starts with "outer" and "words" in Editor 1 and
    // "inner" in Editor 2, which is the one undo serves.
    openEditor();
    // The list holds plain QWidget pointers, as the header does not know WordEditor. The cast
    // holds because openEditor() is the one place that appends to the list.
    static_cast<WordEditor*>(m_editors.last())->add(tr("outer"));
    static_cast<WordEditor*>(m_editors.last())->add(tr("words"));
    openEditor();
    static_cast<WordEditor*>(m_editors.last())->add(tr("inner"));
    return group;
}

void BehavioursPage::openEditor()
{
    // The title number is taken before the editor joins the list: with one editor open, the new
    // one is "Editor 2". The list and the undo stack both grow before showUndoState() reads them.
    auto* editor = new WordEditor(m_editors.size() + 1);
    if (m_editors.isEmpty())
        m_editorsHost->addWidget(editor);
    else
        static_cast<WordEditor*>(m_editors.last())->layout->addWidget(editor);
    m_editors.append(editor);
    m_undo.push(editor->stack);
    showUndoState();
}

void BehavioursPage::closeEditor()
{
    // The outermost editor always stays, since showUndoState() calls last() on the list, which
    // must not be empty.
    if (m_editors.size() <= 1)
        return;
    // Popped first: the editor below is active before the closed one's history goes.
    m_undo.pop();
    // The innermost editor contains no other, so deleting it takes just its own widgets and
    // history, and the list and the undo stack have the same depth again.
    delete m_editors.takeLast();
    showUndoState();
}

// To be called once m_editors and m_undo agree again, with at least one editor open. It points the
// history view at the stack that is now active, as a QUndoView shows one stack at a time.
void BehavioursPage::showUndoState()
{
    auto* active = static_cast<WordEditor*>(m_editors.last());
    m_undoTarget->setText(
        tr("Undo and redo serve \"%1\", the innermost of %2.").arg(active->title()).arg(m_editors.size()));
    m_history->setStack(m_undo.activeStack());
    m_closeEditor->setEnabled(m_editors.size() > 1);
}

QWidget* BehavioursPage::createFontDemo()
{
    auto* group = new QGroupBox(tr("Fonts"));
    auto* layout = new QVBoxLayout(group);
    const QStringList added = FontDatabase::addedFontFamilies();
    auto* sample = new QLabel;
    sample->setWordWrap(true);
    if (added.isEmpty()) {
        sample->setText(tr("The showcase's own font, %1, is not installed here.").arg(s_addedFontFile));
    } else {
        sample->setText(tr("Added: %1").arg(added.join(", ")));
        // first() needs a list that is not empty, which the branch has made sure of.
        sample->setFont(QFont(added.first(), 13));
    }
    layout->addWidget(sample);

    const QStringList system = FontDatabase::systemFontFamilies();
    auto* counts = new QLabel(tr("System: %1 (without the added), scalable: %2")
                                  .arg(system.size())
                                  .arg(FontDatabase::scalableFontFamilies().size()));
    counts->setWordWrap(true);
    layout->addWidget(counts);
    auto* list = new QListWidget;
    for (const QString& family : system) {
        // Given the list as its parent, the item adds itself to it and is owned by it.
        auto* item = new QListWidgetItem(family, list);
        item->setFont(QFont(family, 11));
    }
    list->setMaximumHeight(64);
    layout->addWidget(list);
    return group;
}

QWidget* BehavioursPage::createModelDemo()
{
    auto* group = new QGroupBox(tr("A list model that reports clicks"));
    const QHash<QString, QString> titles{{"video_cut", tr("Cut the clip")}, {"video_trim", tr("Trim the clip")},
        {"audio_mute", tr("Mute the sound")}, {"file_open", tr("Open a file")}, {"about", tr("About")}};
    // The titles are captured by value, so the function keeps its own copy after createModelDemo()
    // has returned. A uid without a title is shown as itself.
    m_actions = SimpleModel::Create(
        {"video_cut", "video_trim", "audio_mute", "file_open", "about"},
        [titles](const QString& uid) { return titles.value(uid, uid); }, this);

    auto* view = new QListView;
    view->setItemDelegate(new ActionDelegate(view));
    view->setModel(m_actions);
    view->setIconSize(QSize(24, 24));
    view->setSpacing(2);
    auto* report = new QLabel(tr("Click an action."));
    report->setWordWrap(true);
    m_clickReport.label = report;
    // Subscribing needs nothing but the QAbstractItemModel*, as a declarative view would have.
    m_actions->setData(
        QModelIndex(), QVariant::fromValue<ISimpleModelObserver*>(&m_clickReport), SimpleModel::SubscribeRole);
    // The role carries the message and the index says which row is meant, so the value stays
    // empty.
    connect(view, &QListView::clicked, m_actions,
        [this](const QModelIndex& index) { m_actions->setData(index, QVariant(), SimpleModel::ClickRole); });

    auto* layout = new QVBoxLayout(group);
    layout->addWidget(view, 1);
    layout->addWidget(report);
    return group;
}

QWidget* BehavioursPage::createTimelineDemo()
{
    auto* group = new QGroupBox(tr("Timeline"));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, s_timelineLength);
    auto* play = new QPushButton(tr("Play"));

    auto* badge = new QLabel;
    badge->setObjectName("onAirBadge");
    badge->setAlignment(Qt::AlignCenter);
    badge->setMinimumWidth(110);
    auto* onAir = new PropertyTimeSwitcher("text", tr("Off air"), badge);
    onAir->setRange(3000, 7000, tr("On air"));

    auto timeText = [] {
        auto* text = new QTextEdit;
        text->setObjectName("timeText");
        text->setReadOnly(true);
        text->setFixedSize(120, 32);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return text;
    };
    QTextEdit* elapsed = timeText();
    QTextEdit* remaining = timeText();
    // Both texts follow the same slider value; apart from the document, the last argument is the
    // one difference between the two updaters.
    auto* elapsedTime = new TimeUpdater(0, 0, s_timelineLength, "mm:ss.zzz", elapsed->document(), false);
    auto* remainingTime = new TimeUpdater(0, 0, s_timelineLength, "mm:ss.zzz", remaining->document(), true);

    connect(slider, &QSlider::valueChanged, onAir, &PropertyTimeSwitcher::setCurrentTime);
    connect(slider, &QSlider::valueChanged, elapsedTime, &TimeUpdater::setCurrentTime);
    connect(slider, &QSlider::valueChanged, remainingTime, &TimeUpdater::setCurrentTime);
    // Animates the slider's own value, so that playing and dragging reach the badge and the texts
    // by the same path.
    auto* animation = new QPropertyAnimation(slider, "value", slider);
    connect(play, &QPushButton::clicked, animation, [animation, slider] {
        // start() does nothing on a running animation, so it is stopped first; a click while
        // playing then starts a fresh run from where the slider stands.
        animation->stop();
        // Starts at the slider's position, or at 0 when it has reached the end. The duration is
        // the distance left, which keeps the speed at one step a millisecond: from 4200 the run
        // takes 10000 - 4200 = 5800 ms.
        animation->setStartValue(slider->value() < s_timelineLength ? slider->value() : 0);
        animation->setEndValue(s_timelineLength);
        animation->setDuration(s_timelineLength - animation->startValue().toInt());
        animation->start();
    });
    // Set after the connections, so that valueChanged brings the badge and both texts to this
    // time. 4200 lies between 3000 and 7000, so the page opens with the badge on air.
    slider->setValue(4200);

    auto* caption = new QLabel(tr("The badge is on air from 3 s to 7 s."));
    caption->setWordWrap(true);
    auto* layout = new QGridLayout(group);
    layout->addWidget(play, 0, 0);
    layout->addWidget(slider, 0, 1, 1, 5);
    layout->addWidget(new QLabel(tr("Elapsed")), 1, 0, Qt::AlignRight);
    layout->addWidget(elapsed, 1, 1);
    layout->addWidget(new QLabel(tr("Remaining")), 1, 2, Qt::AlignRight);
    layout->addWidget(remaining, 1, 3);
    layout->addWidget(badge, 1, 4);
    layout->addWidget(caption, 1, 5);
    layout->setColumnStretch(5, 1);
    return group;
}
