/*
 * Shows a modal dialog while a browser sign-in waits, and offers a field for pasting the address
 * the browser ends on. attach builds one dialog per parent and ties it to the sign-in's
 * waitingStarted and waitingFinished signals, so the dialog opens and hides by itself. A pasted
 * address goes to submitPastedUrl, and the problem label shows only while the last paste was
 * refused. Any rejection of the dialog calls cancelAll.
 */
#include "views/shell/SignInWaitDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/BrowserSignIn.h"
#include "views/kit/PlainText.h"

namespace views {

SignInWaitDialog::SignInWaitDialog(platform::BrowserSignIn &browser, QWidget *parent)
    : QDialog(parent)
    , m_browser(browser)
{
    setObjectName(QStringLiteral("sign-in-wait"));
    setWindowTitle(QStringLiteral("Sign In"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *title = plainLabel(QStringLiteral("Finish signing in with EVE Online in your browser."), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(plainLabel(
        QStringLiteral("If your browser does not return to Quillmere, paste the address it ends on here."), this));

    auto *pasteRow = new QHBoxLayout;
    m_pasted = new QLineEdit(this);
    m_pasted->setPlaceholderText(QStringLiteral("eveauth-quillmere://quillmere?code=…"));
    auto *use = new QPushButton(QStringLiteral("Use Link"), this);
    pasteRow->addWidget(m_pasted, 1);
    pasteRow->addWidget(use);
    layout->addLayout(pasteRow);
    m_problem = plainLabel(QString(), this);
    m_problem->setStyleSheet(QStringLiteral("color: palette(link-visited);"));
    // Stays hidden until a pasted address is refused.
    m_problem->hide();
    layout->addWidget(m_problem);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(use, &QPushButton::clicked, this, &SignInWaitDialog::submitPasted);
    connect(m_pasted, &QLineEdit::returnPressed, this, &SignInWaitDialog::submitPasted);
    // Cancel, Escape and closing the window all end every waiting sign-in.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // QDialog::rejected fires for Cancel, Escape and the window's close button alike, so each of
    // them cancels.
    connect(this, &QDialog::rejected, this, [this] { m_browser.cancelAll(); });
}

void SignInWaitDialog::submitPasted()
{
    // Trimmed so that whitespace picked up while copying does not make a good link fail; on
    // success the dialog stays open until waitingFinished hides it.
    if (m_browser.submitPastedUrl(m_pasted->text().trimmed())) {
        m_pasted->clear();
        m_problem->hide();
        return;
    }
    m_problem->setText(QStringLiteral("That is not the sign-in link Quillmere is waiting for."));
    m_problem->show();
}

void SignInWaitDialog::attach(platform::BrowserSignIn &browser, QWidget *parent)
{
    // The parent owns the dialog, and the QPointer turns null once it is deleted; passing the
    // dialog as the connection context drops both lambdas when it goes.
    QPointer<SignInWaitDialog> dialog = new SignInWaitDialog(browser, parent);
    QObject::connect(&browser, &platform::BrowserSignIn::waitingStarted, dialog, [dialog] {
        // A second sign-in starting while the dialog is already shown does not reopen it.
        if (dialog && !dialog->isVisible())
            dialog->open();
    });
    QObject::connect(&browser, &platform::BrowserSignIn::waitingFinished, dialog, [dialog, &browser] {
        // Hiding is not a cancel: only the user's Cancel ends the other waits.
        if (dialog && !browser.isWaiting())
            dialog->hide();
    });
}

} // namespace views
