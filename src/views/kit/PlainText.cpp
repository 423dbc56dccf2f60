/*
 * Keeps outside text from being read as markup or mnemonics: a label fixed to plain text, an
 * escaped tooltip and menu text with ampersands doubled.
 */
#include "views/kit/PlainText.h"

#include <QLabel>

namespace views {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    // pre-wrap keeps the text's own spaces and line breaks while letting long lines wrap.
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}

QString plainMenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace views
