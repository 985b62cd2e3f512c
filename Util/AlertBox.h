#pragma once

/// @file
/// The styled message box.

#include <Util/ZQtUtilExport.h>

#include <QMessageBox>
#include <QPointer>

#include <memory>

class QFrame;

namespace Zelvan::App {
class ILinksOpener;
}

namespace Zelvan::Util {

/// The application's message box. A level gives it its default title, its icon (the host's
/// resources ":/MessageBox/info_icon.png", ":/MessageBox/error_icon.png",
/// ":/MessageBox/question_icon.png") and its "Level" style property; every button given to
/// the constructor gets an object name ("buttonOk", "buttonCancel", ...) and every button,
/// each time the box is shown, the "SubStyle", "styleHint" and "buttonRole" properties the
/// host's style sheet matches on. Links clicked in its labels can be handed to the
/// application's links opener instead of being opened by the labels themselves.
///
/// A box can offer "Don't ask again" (SetDontAskAgain): the user's answer is kept in the
/// application's settings under a key of the caller's, and a later box with that key
/// answers by itself.
/// @code
///     AlertBox box(AlertBox::Question, QString(), tr("Quit while the export runs?"),
///         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
///     box.SetDontAskAgain("confirmQuitDuringExport");
///     if (box.Exec() == QMessageBox::Yes)   // asks, or answers what the user ticked before
///         quit();
/// @endcode
/// The rule: an answer is kept when the box closes with the check box ticked and the
/// answer is one of the box's standard buttons other than Cancel (Cancel, a custom button
/// and a box closed by code without a button are never kept); with
/// StoredAnswers::NonDestructive, not a destructive one either (a button whose role is
/// DestructiveRole, as Discard, or ResetRole, as Reset and RestoreDefaults), so that the
/// user is never answered into losing work without seeing the question. A kept answer is
/// used only while the box offering it has that button and the rule allows it; otherwise
/// the box asks again. The answers live in QSettings() (the application's organisation and
/// application names), group "DontAskAgain", each under its key as the button's name
/// ("Yes", "No", "Discard"...); ForgetAnswer and ForgetAllAnswers take them back.
///
/// Kept answers are read as the texts stored in QSettings' own store (its file on Linux,
/// its registry key on Windows, not the fallbacks it also reads), never decoded: whatever
/// else is stored under a key (a list, a serialized value, a number) is no answer, and the
/// box asks. An answer that cannot be saved (a read-only settings file or key, a full
/// volume) is not kept at all, not even in QSettings' memory for the rest of the process:
/// the next box asks again, and an ERROR line "Don't ask again answer cannot be saved: "
/// with the store's name (QSettings::fileName()) reports it. Forgetting that cannot be
/// saved leaves the answers in force, with a line "Don't ask again answer(s) cannot be
/// forgotten: " likewise. Saving and forgetting go through QSettings, which reads every
/// value of the store as it writes it.
class ZQTUTIL_EXPORT AlertBox : public QMessageBox
{
    Q_OBJECT
    /// The minimum width, for style sheets ("qproperty-minimumDialogWidth: 420;"): SetWidth, GetWidth.
    Q_PROPERTY(int minimumDialogWidth READ GetWidth WRITE SetWidth)
    /// The spacing between the buttons: SetSpacing, GetSpacing.
    Q_PROPERTY(int spacing READ GetSpacing WRITE SetSpacing)
    /// Whether the level's icon is used: SetUseDefaultLevelIcon, GetUseDefaultLevelIcon.
    Q_PROPERTY(bool useDefaultLevelIcon READ GetUseDefaultLevelIcon WRITE SetUseDefaultLevelIcon)
public:
    /// The kind of message, which chooses the default title, the icon and the "Level" property.
    enum Level {
        Information = 0, ///< title "Information", message level Information
        Error = 1,       ///< title "Error", message level Error
        Question = 2,    ///< no default title; with none given, a minimum width of 300
    };

    /// Which answers a ticked "Don't ask again" may keep (see the rule above).
    enum class StoredAnswers {
        AnyButCancel,   ///< every standard button of the box but Cancel
        NonDestructive, ///< the same, without the buttons of DestructiveRole and ResetRole
    };

    /// A plain box: level Information, but no button names, "Level" property or title.
    AlertBox();
    /// An empty `title` takes the level's default. A value that is not a Level gives no
    /// title, no "Level" property and no icon. Buttons added later (addButton) are styled
    /// when the box is shown, but get no object name.
    AlertBox(Level level, const QString& title, const QString& text, QMessageBox::StandardButtons buttons = Ok,
        QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ~AlertBox() override;

    /// Builds, runs modally and destroys a box; returns the button that closed it.
    static QMessageBox::StandardButton Exec(Level level, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = Ok, QWidget* parent = nullptr,
        Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    /// Prepares the box (button styles, level icon, repolish) and runs it modally. With an
    /// answer kept for its "Don't ask again" key, returns that answer at once instead.
    virtual QMessageBox::StandardButton Exec();
    /// Prepares the box, sets its modality and shows it without blocking. With an answer
    /// kept for its "Don't ask again" key the box is not shown: it finishes with that answer
    /// (finished() with the button's value) on the next pass of the event loop.
    virtual void Show(bool modal);

    /// Offers a check box "Don't ask again" (object name "dontAskAgainCheckBox", in place of
    /// any check box set before) and keeps the answer under `key` when it is ticked, by the
    /// rule above; an empty key (or one of slashes alone) takes the offer back. `key` is a
    /// QSettings key: "/" in it makes sub-keys, which ForgetAnswer of the outer key forgets
    /// too.
    void SetDontAskAgain(const QString& key, StoredAnswers stored = StoredAnswers::AnyButCancel);
    /// The key given to SetDontAskAgain; empty while the box asks every time.
    QString GetDontAskAgainKey() const;
    /// The answer kept under `key`; NoButton when there is none (or the settings hold
    /// something that is not an answer a box keeps, or cannot be read as a text: on Windows,
    /// the registry is read only while QSettings' default format is the native one; on
    /// Linux, a settings file larger than 16 MiB or that is not a regular file holds none).
    static QMessageBox::StandardButton GetStoredAnswer(const QString& key);
    /// Forgets the answer kept under `key` and its sub-keys (nothing for an empty key), so
    /// their boxes ask again.
    static void ForgetAnswer(const QString& key);
    /// Forgets every kept answer.
    static void ForgetAllAnswers();

    /// The informative text, as given: rich text with an anchor makes a clickable link.
    void SetLearnMoreLink(const QString& link);
    /// Hands links clicked in the box's labels to `opener` (kept alive by the labels), or,
    /// with null, lets the labels open them again. Only labels that exist now are affected:
    /// call SetLearnMoreLink first.
    void SetLinksOpener(const std::shared_ptr<Zelvan::App::ILinksOpener>& opener);

    /// A negative width removes the minimum. The minimum survives the box rebuilding its
    /// layout (new icon, informative text): it is put back on the next pass of the event
    /// loop. Does nothing if the box's layout is not a grid.
    void SetWidth(int width);
    /// The minimum width in force; -1 when there is none (0 while a removed minimum waits
    /// for the event loop to delete it).
    int GetWidth() const;

    /// Spacing between the buttons; nothing changes while the box has no buttons.
    void SetSpacing(int spacing);
    /// The last spacing set (0 initially), not read back from the layout.
    int GetSpacing() const;

    /// Whether a box without an icon of its own gets its level's icon when prepared.
    void SetUseDefaultLevelIcon(bool use);
    /// 1 when the level's icon is used (the default), else 0.
    int GetUseDefaultLevelIcon() const;

private:
    static QPixmap GetPixmapForLevel(Level level, qreal devicePixelRatio);
    void SetDefaultButtonNames();
    void SetButtonsSubStyle();
    void SetDialogSubStyle(Level level);
    void UpdateDefaultIcon();
    void Repolish();
    void PrepareToShow();
    QMessageBox::StandardButton RecallAnswer() const;
    void KeepAnswer();

    QPointer<QFrame> m_widthSpacer;
    QMetaObject::Connection m_layoutWatch;
    int m_spacing = 0;
    Level m_level = Information;
    bool m_useDefaultLevelIcon = true;
};

} // namespace Zelvan::Util
