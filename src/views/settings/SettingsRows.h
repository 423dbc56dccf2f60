#pragma once

#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace views::settings {

// A caption-sized, secondary-coloured plain text.
[[nodiscard]] QLabel *captionLabel(const QString &text, QWidget *parent);

// A title with a caption below it (2 points apart), for toggles and service rows.
[[nodiscard]] QWidget *titledCaption(const QString &title, const QString &caption, QWidget *parent,
                                     QLabel **captionOut = nullptr);

// A service's idle row: title and caption on the left, one button on the right.
struct ActionRow
{
    QWidget *row = nullptr;
    QLabel *caption = nullptr;
    QPushButton *button = nullptr;
};
[[nodiscard]] ActionRow actionRow(const QString &title, const QString &caption, const QString &buttonText, QWidget *parent);

// A service's busy block: its step in caption style and a bar from 0 to 1 (kept in
// thousandths), 6 points apart.
struct ProgressBlock
{
    QWidget *block = nullptr;
    QLabel *status = nullptr;
    QProgressBar *progress = nullptr;
};
[[nodiscard]] ProgressBlock progressBlock(QWidget *parent);

} // namespace views::settings
