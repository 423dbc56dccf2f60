#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace views {

// The search field of the corporation lists: a magnifier, the text as typed (never
// trimmed or folded) and a clear button while there is text.
class CorpSearchRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpSearchRow)

public:
    explicit CorpSearchRow(const QString &prompt, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QToolButton *clearButton() const { return m_clear; }

signals:
    void textChanged(const QString &text);

private:
    QLineEdit *m_field;
    QToolButton *m_clear;
};

} // namespace views
