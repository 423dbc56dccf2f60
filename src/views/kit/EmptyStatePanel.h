#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace views {

// A centred large symbol, a title and a one-line description, with no actions: what a
// list or the detail column shows when there is nothing to show.
class EmptyStatePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyStatePanel)

public:
    EmptyStatePanel(QString symbol, const QString &title, const QString &description, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString description() const;
    [[nodiscard]] const QString &symbol() const { return m_symbol; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QString m_symbol;
    QLabel *m_image;
    QLabel *m_title;
    QLabel *m_description;
};

} // namespace views
