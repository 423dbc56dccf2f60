/*
 * Builds the search row used by the corporation lists: a dimmed magnifying-glass icon, a frameless
 * text field that stretches, and a clear button. The button shows only while the field holds text,
 * and each edit is passed on through the row's own textChanged signal.
 */
#include "views/corporation/CorpSearchRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "views/kit/Icons.h"

namespace views {

CorpSearchRow::CorpSearchRow(const QString &prompt, QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_clear(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    auto *glass = new QLabel(this);
    glass->setPixmap(icons::icon(QStringLiteral("magnifyingglass")).pixmap(14, 14));
    // A disabled label paints the icon dimmed.
    glass->setEnabled(false);
    layout->addWidget(glass);
    m_field->setPlaceholderText(prompt);
    m_field->setFrame(false);
    layout->addWidget(m_field, 1);
    m_clear->setIcon(icons::icon(QStringLiteral("xmark.circle.fill")));
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setVisible(false);
    layout->addWidget(m_clear);

    // Clearing the field emits textChanged, which also hides the button.
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Visibility follows the text, so the button appears on the first character and hides when
        // the field is emptied.
        m_clear->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
}

QString CorpSearchRow::text() const
{
    return m_field->text();
}

void CorpSearchRow::setText(const QString &text)
{
    m_field->setText(text);
}

} // namespace views
