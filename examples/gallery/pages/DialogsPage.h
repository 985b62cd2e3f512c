#pragma once

#include "ExtraScreenshots.h"

#include <Util/AlertBox.h>
#include <Util/ValidationInputDialog.h>

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QMenu;

// Message boxes of every level, one offering "Don't ask again", the input dialog with the
// e-mail and file-name validators, and popups prepared for the style sheet.
class DialogsPage : public QWidget, public ExtraScreenshots
{
    Q_OBJECT
public:
    explicit DialogsPage(QWidget* parent = nullptr);

    void takeExtraScreenshots(const Take& take) override;

private:
    QWidget* createAlertDemo();
    QWidget* createInputDemo();
    QWidget* createPopupDemo();

    // A box of `level` as the page opens it, with the options ticked on the page.
    std::unique_ptr<Zelvan::Util::AlertBox> makeAlert(Zelvan::Util::AlertBox::Level level);
    // An information box whose link goes to the page, not to a browser.
    std::unique_ptr<Zelvan::Util::AlertBox> makeLearnMoreAlert();
    // The question that offers "Don't ask again".
    std::unique_ptr<Zelvan::Util::AlertBox> makeRememberingAlert();
    void askRemembering();
    void showRememberedAnswer();
    void showAlert(Zelvan::Util::AlertBox::Level level);
    std::unique_ptr<Zelvan::Util::ValidationInputDialog> makeEmailDialog(const QString& text);
    std::unique_ptr<Zelvan::Util::ValidationInputDialog> makeFilenameDialog(const QString& text);
    void ask(Zelvan::Util::ValidationInputDialog& dialog);

    QCheckBox* m_wide = nullptr;
    QCheckBox* m_levelIcon = nullptr;
    QLabel* m_alertResult = nullptr;
    QLabel* m_remembered = nullptr;
    QLabel* m_inputResult = nullptr;
    QMenu* m_actionsMenu = nullptr;
};
