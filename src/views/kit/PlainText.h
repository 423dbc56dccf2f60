#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace views {

// Names, titles and error bodies come from other players or from servers; a label
// that guessed rich text would render their markup. Every such text goes through here.
[[nodiscard]] QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);

// A tooltip is always rich-text capable, so untrusted text is escaped instead.
[[nodiscard]] QString plainToolTip(const QString &text);

// Menus treat '&' as a mnemonic marker; doubling it shows the text as written.
[[nodiscard]] QString plainMenuText(QString text);

} // namespace views
