/*
 * Builds the shared frame and trailing status of rows that move with a clock, and the list view
 * that paints them. The frame and status functions fill PaintedRow values that each row builder
 * then completes. timedRowList wires the model, a painted-row delegate measured by shape and the
 * image loader together, and makes the list the model's owner.
 */
#include "views/industry/TimedRows.h"

#include <QListView>

#include "views/kit/ListParts.h"

namespace views {

PaintedRow timedRowFrame(const std::optional<records::EVECharacter> &owner)
{
    PaintedRow row;
    // With the delegate's side padding, 16 from the list's sides.
    row.indent = 6;
    row.trailingIndent = 6;
    row.spacing = 8;
    row.verticalPadding = 6;
    row.lines.push_back(RowLine{{}, style::TextStyle::Body, QFont::Normal, 6});
    row.lines.push_back(RowLine{{}, style::TextStyle::Caption2, QFont::Normal, 4});
    if (owner) {
        RowLine &detail = row.lines.back();
        // The owner's portrait is set on the detail line and comes through the image loader the
        // list is given.
        detail.portrait = owner->portraitURL();
        detail.parts.push_back({owner->name, Tone::Secondary});
        detail.parts.push_back(dotPart());
    }
    return row;
}

TextPart dotPart()
{
    return {QStringLiteral("\u00B7"), Tone::Tertiary};
}

void setTimedStatus(PaintedRow &row, const std::optional<QString> &timeLeft, const QString &state, Tone tone)
{
    if (timeLeft) {
        // Monospaced so the time left keeps its width as the digits change.
        row.trailing.push_back(RowLine{{{*timeLeft, Tone::Primary}}, style::TextStyle::Subheadline, QFont::Medium});
        row.trailing.back().monospaced = true;
        row.trailing.push_back(RowLine{{{state, tone}}, style::TextStyle::Caption2});
    } else {
        // Without a time left, the state takes the larger style in place of the time.
        row.trailing.push_back(RowLine{{{state, tone}}, style::TextStyle::Subheadline, QFont::Medium});
    }
}

QListView *timedRowList(const QString &objectName, QAbstractListModel *model,
                        std::function<PaintedRow(const QModelIndex &)> rowOf, std::function<int(const QModelIndex &)> shapeOf,
                        ImageLoader &images, QWidget *parent)
{
    QListView *list = plainListView(objectName, parent);
    // The rows lie on the window's background, as the screens around them.
    list->viewport()->setBackgroundRole(QPalette::Window);
    // Parenting the model to the list makes the list delete it.
    model->setParent(list);
    list->setModel(model);
    auto *delegate = new PaintedRowDelegate(std::move(rowOf), list);
    // Heights come from the shape function, so rows of one shape share one height.
    delegate->measureByShape(std::move(shapeOf));
    delegate->showPortraits(images, list);
    list->setItemDelegate(delegate);
    return list;
}

} // namespace views
