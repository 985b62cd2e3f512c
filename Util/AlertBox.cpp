#include "Util/AlertBox.h"

#include "Util/Compat/HighDpiPixmaps_p.h"
#include "Util/Platforms/AlertBoxBackend_p.h"
#include "Util/WidgetStyle.h"

#include <Base/App/ILinksOpener.h>
#include <Base/Widget/LayoutController.h>
#include <Base/Widget/StyleHelpers.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <glog/logging.h>

#include <functional>
#include <map>
#include <optional>

namespace Zelvan::Util {

namespace {

// The default titles, named with their context for lupdate: it does not read
// "namespace Zelvan::Util {" and would file a literal tr() under "AlertBox", while tr()
// looks them up under the class's full name.
const char* const s_informationTitle = QT_TRANSLATE_NOOP("Zelvan::Util::AlertBox", "Information");
const char* const s_errorTitle = QT_TRANSLATE_NOOP("Zelvan::Util::AlertBox", "Error");
const char* const s_dontAskAgainText = QT_TRANSLATE_NOOP("Zelvan::Util::AlertBox", "&Don't ask again");

// The device pixel ratio the box's pictures are drawn at: its window's, or before it has one,
// that of the window it belongs to, else of its screen; 1 where QIcon would use 1.
qreal pictureRatio(const QWidget& box)
{
    if (!Compat::UsesHighDpiPixmaps())
        return 1;
    QWindow* window = box.windowHandle();
    if (!window && box.parentWidget())
        window = box.parentWidget()->window()->windowHandle();
    return window ? window->devicePixelRatio() : box.screen()->devicePixelRatio();
}

// The picture of `resource` for `ratio` device pixels per pixel, chosen as QIcon chooses
// among a file and its variants of two and three times the pixels ("name@2x.png",
// "name@3x.png"): the smallest with enough pixels, else the largest there is; scaled down
// to exactly enough, and drawn at the size of the file itself. Null if the file does not load.
QPixmap pictureForRatio(const QString& resource, qreal ratio)
{
    QPixmap picture;
    if (!picture.load(resource, "PNG"))
        return picture;
    const QSize size = picture.size();
    const QSize wanted = size * ratio;
    const int dot = resource.lastIndexOf(QLatin1Char('.'));
    for (int times = 2; times <= 3 && picture.width() < wanted.width(); ++times) {
        QPixmap variant;
        if (variant.load(QString(resource).insert(dot, QStringLiteral("@%1x").arg(times)), "PNG"))
            picture = variant;
    }
    if (picture.width() > wanted.width())
        picture = picture.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(qreal(picture.width()) / size.width());
    return picture;
}

// Whether `label` shows a link, which its text can hold only as rich text.
bool showsLinks(const QLabel& label)
{
    const Qt::TextFormat format = label.textFormat();
    if (format != Qt::RichText && (format != Qt::AutoText || !Qt::mightBeRichText(label.text())))
        return false;
    QTextDocument document;
    document.setHtml(label.text());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isAnchor())
                return true;
        }
    }
    return false;
}

// These names are used both in the buttons' object names and as the stored form of an answer.
// Renaming one makes answers saved under the old name unreadable and changes what style sheets
// must select.
const std::map<QMessageBox::StandardButton, QString>& standardButtonNames()
{
    static const std::map<QMessageBox::StandardButton, QString> s_names{
        {QMessageBox::Ok, "Ok"},
        {QMessageBox::Save, "Save"},
        {QMessageBox::SaveAll, "SaveAll"},
        {QMessageBox::Open, "Open"},
        {QMessageBox::Yes, "Yes"},
        {QMessageBox::YesToAll, "YesToAll"},
        {QMessageBox::No, "No"},
        {QMessageBox::NoToAll, "NoToAll"},
        {QMessageBox::Abort, "Abort"},
        {QMessageBox::Retry, "Retry"},
        {QMessageBox::Ignore, "Ignore"},
        {QMessageBox::Close, "Close"},
        {QMessageBox::Cancel, "Cancel"},
        {QMessageBox::Discard, "Discard"},
        {QMessageBox::Help, "Help"},
        {QMessageBox::Apply, "Apply"},
        {QMessageBox::Reset, "Reset"},
        {QMessageBox::RestoreDefaults, "RestoreDefaults"},
    };
    return s_names;
}

const QString& standardButtonName(QMessageBox::StandardButton button)
{
    static const QString unknown = "Unknown";
    const auto found = standardButtonNames().find(button);
    return found != standardButtonNames().end() ? found->second : unknown;
}

QMessageBox::StandardButton standardButtonNamed(const QString& name)
{
    for (const auto& [button, buttonName] : standardButtonNames()) {
        if (buttonName == name)
            return button;
    }
    // Empty, unknown or outdated text ends here, so a damaged setting counts as no answer.
    return QMessageBox::NoButton;
}

// Where the answer kept for `key` lives, as QSettings reads the key (no empty part between
// its slashes); empty for a key that names nothing: empty, or only slashes, which QSettings
// would read as the whole group.
QString answerKey(const QString& key)
{
    const QString normalized = key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    if (normalized.isEmpty())
        return QString();
    return QStringLiteral("DontAskAgain/") + normalized;
}

// Writes what `settings` holds; false, with an ERROR line naming `what` and the store, if
// the store could not take it (a read-only file or key, a full volume).
bool saved(QSettings& settings, const char* what)
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    LOG(ERROR) << what << settings.fileName().toStdString();
    return false;
}

// Whether `box` may keep or use `answer` by the rule of "Don't ask again".
bool mayKeep(const QMessageBox& box, QMessageBox::StandardButton answer, AlertBox::StoredAnswers stored)
{
    // Null when the box does not offer this button. A stored "Save" is therefore refused by a box
    // that now has just Yes and No.
    QAbstractButton* const answerButton = box.button(answer);
    if (answer == QMessageBox::NoButton || answer == QMessageBox::Cancel || !answerButton)
        return false;
    const QMessageBox::ButtonRole role = box.buttonRole(answerButton);
    // Cancel has been refused above in either mode. Outside AnyButCancel the destructive and reset
    // roles are refused too, which rules out Discard, Reset and RestoreDefaults.
    return stored == AlertBox::StoredAnswers::AnyButCancel
        || (role != QMessageBox::DestructiveRole && role != QMessageBox::ResetRole);
}

const QString& buttonRoleName(QMessageBox::ButtonRole role)
{
    static const std::map<QMessageBox::ButtonRole, QString> names{
        {QMessageBox::InvalidRole, "Invalid"},
        {QMessageBox::AcceptRole, "Accept"},
        {QMessageBox::RejectRole, "Reject"},
        {QMessageBox::DestructiveRole, "Destructive"},
        {QMessageBox::ActionRole, "Action"},
        {QMessageBox::HelpRole, "Help"},
        {QMessageBox::YesRole, "Yes"},
        {QMessageBox::NoRole, "No"},
        {QMessageBox::ResetRole, "Reset"},
        {QMessageBox::ApplyRole, "Apply"},
    };
    static const QString unknown = "Unknown";
    const auto found = names.find(role);
    return found != names.end() ? found->second : unknown;
}

} // namespace

namespace {

// What SetDontAskAgain set up: a child of the box, whose own fields stay as they were.
class DontAskAgainOffer : public QObject
{
public:
    using QObject::QObject;

    QString key;
    AlertBox::StoredAnswers stored = AlertBox::StoredAnswers::AnyButCancel;
    // Becomes null when the check box is deleted. Comparing it with the box's checkBox() tells
    // whether the caller has since installed a different one.
    QPointer<QCheckBox> checkBox;
};

// It has no meta-object of its own (it needs no signals), so it is told apart by its type.
DontAskAgainOffer* offerOf(const QObject* box)
{
    for (QObject* child : box->children()) {
        if (auto* offer = dynamic_cast<DontAskAgainOffer*>(child))
            return offer;
    }
    return nullptr;
}

} // namespace

AlertBox::AlertBox() = default;

AlertBox::AlertBox(Level level, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
    QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(NoIcon, title, text, buttons, parent, flags), m_level(level)
{
    // The base constructor has already created the buttons, so they can be named here.
    SetDefaultButtonNames();
    // Applies just when no title is given. A Question has no default title; it gets a width of 300
    // instead, while one with a title keeps its natural width.
    if (title.isEmpty()) {
        QString defaultTitle;
        if (level == Information)
            defaultTitle = tr(s_informationTitle);
        else if (level == Error)
            defaultTitle = tr(s_errorTitle);
        else if (level == Question)
            SetWidth(300);
        setWindowTitle(defaultTitle);
    }
    SetDialogSubStyle(level);
    ::Util::installLayoutController(this);
    // Qt sends a layout request to the widget that owns the layout, so the button box needs a
    // watcher of its own. Both controllers fit the same window.
    if (auto* buttonBox = findChild<QDialogButtonBox*>())
        ::Util::installLayoutController(buttonBox);
}

AlertBox::~AlertBox()
{
    // The grid dies in a base destructor. Still connected, its destroyed signal would post a
    // SetWidth call to a box already being torn down.
    disconnect(m_layoutWatch);
}

QMessageBox::StandardButton AlertBox::Exec(Level level, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QWidget* parent, Qt::WindowFlags flags)
{
    AlertBox box(level, title, text, buttons, parent, flags);
    return box.Exec();
}

QMessageBox::StandardButton AlertBox::Exec()
{
    // Returns at once without showing anything; no finished signal is emitted on this path, unlike
    // in Show.
    const StandardButton recalled = RecallAnswer();
    if (recalled != NoButton)
        return recalled;
    PrepareToShow();
    // For a standard button, the dialog's result code is its StandardButton value, hence the cast.
    return static_cast<QMessageBox::StandardButton>(QDialog::exec());
}

void AlertBox::Show(bool modal)
{
    const StandardButton recalled = RecallAnswer();
    // done emits finished, so KeepAnswer runs here as well; no button was clicked, so it leaves
    // the stored answer alone. The timer is tied to the box and does nothing if the box is gone by
    // then.
    if (recalled != NoButton) {
        // As if the user had answered: later, as a shown box would finish.
        QTimer::singleShot(0, this, [this, recalled] { done(recalled); });
        return;
    }
    PrepareToShow();
    // Set before show, since a change of modality does not take effect on a visible window.
    setModal(modal);
    show();
}

void AlertBox::SetLearnMoreLink(const QString& link)
{
    setInformativeText(link);
}

void AlertBox::SetLinksOpener(const std::shared_ptr<Zelvan::App::ILinksOpener>& opener)
{
    // The function holds a shared pointer, so the opener lives at least as long as a label is
    // connected to it. It is connected just when the opener is not null.
    const std::function<void(const QString&)> openLink = [opener](const QString& link) { opener->OpenLink(link); };
    // Covers the labels that exist now. QMessageBox creates the label for the informative text
    // when that text is set, so SetLearnMoreLink has to come first.
    for (QLabel* label : findChildren<QLabel*>()) {
        // A label that opens links itself does not emit linkActivated, so this is switched off
        // when there is an opener and back on when there is none.
        label->setOpenExternalLinks(!opener);
        // Drops earlier receivers; without this a second call would open each clicked link twice.
        disconnect(label, &QLabel::linkActivated, nullptr, nullptr);
        if (opener)
            connect(label, &QLabel::linkActivated, label, openLink, Qt::DirectConnection);
    }
}

void AlertBox::SetDontAskAgain(const QString& key, StoredAnswers stored)
{
    DontAskAgainOffer* offer = offerOf(this);
    // A key that names nothing withdraws the offer. The check box is removed just when it is still
    // the one added here, so one set by the caller stays.
    if (answerKey(key).isEmpty()) {
        if (offer && offer->checkBox && checkBox() == offer->checkBox)
            setCheckBox(nullptr);
        delete offer;
        return;
    }
    if (!offer) {
        offer = new DontAskAgainOffer(this);
        // Connected once per offer, so changing the key later does not store the answer twice. The
        // offer is the context, and deleting it ends the connection.
        connect(this, &QDialog::finished, offer, [this] { KeepAnswer(); });
    }
    offer->key = key;
    offer->stored = stored;
    // An existing check box is reused and keeps its tick; a new one is made if it was deleted or
    // replaced.
    if (!offer->checkBox || checkBox() != offer->checkBox) {
        auto* dontAskAgain = new QCheckBox(tr(s_dontAskAgainText));
        dontAskAgain->setObjectName(QStringLiteral("dontAskAgainCheckBox"));
        setCheckBox(dontAskAgain);
        offer->checkBox = dontAskAgain;
    }
}

QString AlertBox::GetDontAskAgainKey() const
{
    const DontAskAgainOffer* offer = offerOf(this);
    return offer ? offer->key : QString();
}

QMessageBox::StandardButton AlertBox::GetStoredAnswer(const QString& key)
{
    const QString where = answerKey(key);
    if (where.isEmpty())
        return NoButton;
    // Read as a text where QSettings keeps it, never through QSettings::value(), which
    // decodes what it finds: a damaged or hostile value there could end the process.
    const std::optional<QString> text = Backend::ReadStoredText(QSettings(), where);
    const StandardButton answer = text ? standardButtonNamed(*text) : NoButton;
    return answer == Cancel ? NoButton : answer;
}

void AlertBox::ForgetAnswer(const QString& key)
{
    const QString where = answerKey(key);
    if (where.isEmpty())
        return;
    QSettings settings;
    settings.remove(where);
    saved(settings, "Don't ask again answer cannot be forgotten: ");
}

void AlertBox::ForgetAllAnswers()
{
    QSettings settings;
    settings.remove(QStringLiteral("DontAskAgain"));
    saved(settings, "Don't ask again answers cannot be forgotten: ");
}

QMessageBox::StandardButton AlertBox::RecallAnswer() const
{
    const DontAskAgainOffer* offer = offerOf(this);
    if (!offer)
        return NoButton;
    const StandardButton answer = GetStoredAnswer(offer->key);
    // Checked again on recall, because this box may offer other buttons or a stricter rule than
    // the one that stored the answer.
    return mayKeep(*this, answer, offer->stored) ? answer : NoButton;
}

void AlertBox::KeepAnswer()
{
    const DontAskAgainOffer* offer = offerOf(this);
    if (!offer || !offer->checkBox || checkBox() != offer->checkBox || !offer->checkBox->isChecked())
        return;
    const StandardButton answer = standardButton(clickedButton());
    if (!mayKeep(*this, answer, offer->stored))
        return;
    const QString where = answerKey(offer->key);
    QSettings settings;
    settings.setValue(where, standardButtonName(answer));
    // QSettings would keep an answer it could not write for the rest of the process, and
    // write it whenever a later sync succeeds; it goes instead, and the box asks again.
    if (!saved(settings, "Don't ask again answer cannot be saved: "))
        settings.remove(where);
}

void AlertBox::SetWidth(int width)
{
    disconnect(m_layoutWatch);
    if (width < 0) {
        if (m_widthSpacer) {
            m_widthSpacer->setFixedSize(0, 0);
            m_widthSpacer->deleteLater();
        }
        return;
    }
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid)
        return;
    if (!m_widthSpacer) {
        m_widthSpacer = ::Util::createSpacer(this, "widthSpacer");
        // Hidden, so that assistive technology does not offer it as an empty frame; the
        // layout keeps its room all the same.
        QSizePolicy policy = m_widthSpacer->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_widthSpacer->setSizePolicy(policy);
        m_widthSpacer->hide();
    }
    m_widthSpacer->setFixedSize(width, 0);
    grid->addWidget(m_widthSpacer, grid->rowCount() - 1, 0, 1, grid->columnCount(), Qt::Alignment());
    // QMessageBox replaces its grid whenever its icon or texts change; the spacer goes
    // into the new one once the replacement is complete.
    m_layoutWatch = connect(
        grid, &QObject::destroyed, this, [this] { SetWidth(GetWidth()); }, Qt::QueuedConnection);
}

int AlertBox::GetWidth() const
{
    return m_widthSpacer ? m_widthSpacer->width() : -1;
}

void AlertBox::SetSpacing(int spacing)
{
    const QList<QAbstractButton*> allButtons = buttons();
    if (allButtons.isEmpty())
        return;
    // The buttons share a parent, the button box, whose layout holds the gaps between them.
    // Without buttons the method returns early and the remembered spacing does not change.
    if (QWidget* buttonBox = allButtons.first()->parentWidget()) {
        if (QLayout* buttonLayout = buttonBox->layout())
            buttonLayout->setSpacing(spacing);
    }
    m_spacing = spacing;
}

int AlertBox::GetSpacing() const
{
    return m_spacing;
}

void AlertBox::SetUseDefaultLevelIcon(bool use)
{
    m_useDefaultLevelIcon = use;
}

int AlertBox::GetUseDefaultLevelIcon() const
{
    return m_useDefaultLevelIcon ? 1 : 0;
}

QPixmap AlertBox::GetPixmapForLevel(Level level, qreal devicePixelRatio)
{
    const char* resource = nullptr;
    switch (level) {
    case Information:
        resource = ":/MessageBox/info_icon.png";
        break;
    case Error:
        resource = ":/MessageBox/error_icon.png";
        break;
    case Question:
        resource = ":/MessageBox/question_icon.png";
        break;
    }
    return resource ? pictureForRatio(QString::fromLatin1(resource), devicePixelRatio) : QPixmap();
}

void AlertBox::SetDefaultButtonNames()
{
    // Gives names such as "buttonOk" for style sheets to select. Custom buttons map to NoButton,
    // which is not in the table, and become "buttonUnknown".
    for (QAbstractButton* button : buttons())
        button->setObjectName(QStringLiteral("button%1").arg(standardButtonName(standardButton(button))));
}

void AlertBox::SetButtonsSubStyle()
{
    for (QAbstractButton* button : buttons()) {
        const StandardButton standard = standardButton(button);
        const ButtonRole role = buttonRole(button);
        // Roles count as well as exact buttons, so Save, which has the accept role, is styled like
        // Ok.
        if (standard == Ok || role == AcceptRole) {
            ApplyWidgetStyle(button, "Ok", "SubStyle");
            ApplyWidgetStyle(button, "activeButton", "styleHint");
        } else if (standard == Yes || role == YesRole) {
            ApplyWidgetStyle(button, "Yes", "SubStyle");
            ApplyWidgetStyle(button, "activeButton", "styleHint");
        }
        if (standard == Cancel || role == RejectRole) {
            ApplyWidgetStyle(button, "Cancel", "SubStyle");
            ApplyWidgetStyle(button, "rejectButton", "styleHint");
        }
        // No gets the reject hint but, unlike Cancel, no sub-style of its own.
        if (standard == No)
            ApplyWidgetStyle(button, "rejectButton", "styleHint");
        ApplyWidgetStyle(button, buttonRoleName(role), "buttonRole");
    }
}

void AlertBox::SetDialogSubStyle(Level level)
{
    switch (level) {
    case Information:
        ApplyMessageLevel(this, MessageLevel::Information);
        break;
    case Error:
        ApplyMessageLevel(this, MessageLevel::Error);
        break;
    case Question:
        ApplyMessageLevel(this, MessageLevel::Question);
        break;
    }
}

void AlertBox::UpdateDefaultIcon()
{
    if (iconPixmap().isNull() && icon() == NoIcon && m_useDefaultLevelIcon)
        setIconPixmap(GetPixmapForLevel(m_level, pictureRatio(*this)));
}

void AlertBox::Repolish()
{
    QStyle* boxStyle = style();
    boxStyle->unpolish(this);
    boxStyle->polish(this);
    // Rules in a style sheet can select children by the properties of the box, so the children
    // have to be polished again too.
    for (QWidget* child : findChildren<QWidget*>()) {
        boxStyle->unpolish(child);
        boxStyle->polish(child);
    }
}

void AlertBox::PrepareToShow()
{
    SetButtonsSubStyle();
    UpdateDefaultIcon();
    Repolish();
    // Links reachable by Tab, the focused one opened by Enter. Labels get the flags of the
    // box's style whenever it changes, so they are given again each time.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (showsLinks(*label))
            label->setTextInteractionFlags(label->textInteractionFlags() | Qt::LinksAccessibleByKeyboard);
    }
}

} // namespace Zelvan::Util
