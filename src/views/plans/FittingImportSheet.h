#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace views::plans {

// The sheet in which a ship fitting is pasted to become a plan: the text, a line
// saying what the text holds (the ship, the fitting's name and the item count, or
// that the header is missing), the plan's name and whether level-1 requirements are
// trained to level 4. It keeps nothing: the Plans tab reads the three values when
// Import is pressed, and Import is enabled only while the text holds a fitting.
class FittingImportSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittingImportSheet)

public:
    FittingImportSheet(bool levelOneToFour, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;
    [[nodiscard]] QString planName() const;
    [[nodiscard]] bool levelOneToFour() const;

    // For tests.
    [[nodiscard]] QPlainTextEdit *textEditor() const { return m_text; }
    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] QCheckBox *levelOption() const { return m_levelOneToFour; }
    [[nodiscard]] QPushButton *importButton() const { return m_import; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] QWidget *parsedLine() const { return m_parsed; }
    [[nodiscard]] QWidget *headerMissingLine() const { return m_headerMissing; }
    [[nodiscard]] QLabel *shipLabel() const { return m_ship; }
    [[nodiscard]] QLabel *fittingNameLabel() const { return m_fittingName; }
    [[nodiscard]] QLabel *itemCountLabel() const { return m_itemCount; }

signals:
    void importRequested();
    void levelOptionChanged(bool levelOneToFour);

private:
    void textChanged();
    [[nodiscard]] QWidget *buildParsedLine();
    [[nodiscard]] QWidget *buildHeaderMissingLine();

    QPlainTextEdit *m_text;
    QLineEdit *m_name;
    QCheckBox *m_levelOneToFour;
    QPushButton *m_cancel;
    QPushButton *m_import;
    QWidget *m_parsed = nullptr;
    QWidget *m_headerMissing = nullptr;
    QLabel *m_ship = nullptr;
    QLabel *m_dot = nullptr;
    QLabel *m_fittingName = nullptr;
    QLabel *m_itemCount = nullptr;
};

} // namespace views::plans
