#pragma once

#include <QDialog>

class QLineEdit;

namespace platform {
class BrowserSignIn;
}

namespace views {

// Shown while a sign-in waits for the browser to come back. The browser gives no
// sign when the user gives up, so Cancel ends the wait; the link the login page
// ends on can be pasted here when the desktop does not hand it to Quillmere.
class SignInWaitDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit SignInWaitDialog(platform::BrowserSignIn &browser, QWidget *parent = nullptr);

    // Shows the dialog while any sign-in waits and hides it when none does.
    static void attach(platform::BrowserSignIn &browser, QWidget *parent);

private:
    void submitPasted();

    platform::BrowserSignIn &m_browser;
    QLineEdit *m_pasted = nullptr;
    class QLabel *m_problem = nullptr;
};

} // namespace views
