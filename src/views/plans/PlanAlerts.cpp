/*
 * Builds an empty, buttonless message box that shows its text as plain text, blocks only its
 * parent window and deletes itself once closed.
 */
#include "views/plans/PlanAlerts.h"

#include <QMessageBox>

namespace views::plans {

QMessageBox *plainAlert(const QString &title, const QString &objectName, QWidget *parent)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, QString(), QMessageBox::NoButton, parent);
    box->setObjectName(objectName);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

} // namespace views::plans
