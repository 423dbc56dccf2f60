/*
 * Small widget builders the settings tabs share: a secondary caption label, a title over a
 * caption, a service's idle row with a button, and its busy block with a status line and a
 * progress bar. Each builder returns, already parented, the pieces its caller later rewrites.
 */
#include "views/settings/SettingsRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "views/kit/PlainText.h"
#include "views/kit/Style.h"

namespace views::settings {

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    style::apply(label, style::TextStyle::Caption, style::Level::Secondary);
    return label;
}

QWidget *titledCaption(const QString &title, const QString &caption, QWidget *parent, QLabel **captionOut)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(plainLabel(title, box));
    QLabel *below = captionLabel(caption, box);
    layout->addWidget(below);
    // captionOut is optional; actionRow passes it to get the caption label back for later updates.
    if (captionOut)
        *captionOut = below;
    return box;
}

ActionRow actionRow(const QString &title, const QString &caption, const QString &buttonText, QWidget *parent)
{
    ActionRow made;
    made.row = new QWidget(parent);
    auto *layout = new QHBoxLayout(made.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titledCaption(title, caption, made.row, &made.caption), 1);
    made.button = new QPushButton(buttonText, made.row);
    layout->addWidget(made.button);
    return made;
}

ProgressBlock progressBlock(QWidget *parent)
{
    ProgressBlock made;
    made.block = new QWidget(parent);
    auto *layout = new QVBoxLayout(made.block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    made.status = captionLabel(QString(), made.block);
    layout->addWidget(made.status);
    made.progress = new QProgressBar(made.block);
    // Callers set the fraction times 1000, so a progress of 0.5 fills the bar to 500.
    made.progress->setRange(0, 1000);
    made.progress->setTextVisible(false);
    layout->addWidget(made.progress);
    return made;
}

} // namespace views::settings
