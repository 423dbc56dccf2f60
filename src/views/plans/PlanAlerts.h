#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace views::plans {

// A window-modal alert that shows its texts as plain text (plan and item names are
// the user's own or pasted text, never markup) and deletes itself when closed.
[[nodiscard]] QMessageBox *plainAlert(const QString &title, const QString &objectName, QWidget *parent);

} // namespace views::plans
