#pragma once

#include <QWidget>

#include "records/CharacterRecords.h"

class QPainter;

namespace views {

class ImageLoader;

// The owner of a row in a list that mixes owners: a 14-point round portrait (a
// corporation's logo for a corporation) and the name in small secondary text, cut at
// the end when it does not fit. The "person.circle.fill" symbol stands in while the
// picture loads or when it cannot be had. Pictures come through the application's
// image loader, so a long list asks the image server once per owner.
//
// The widget serves rows built of widgets; painted rows draw the same badge with
// `paint`, or only its picture with `paintPicture` where the row sets the name itself.
class OwnerBadge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OwnerBadge)

public:
    OwnerBadge(ImageLoader &images, records::EVECharacter owner, QWidget *parent = nullptr);

    void setOwner(records::EVECharacter owner);
    [[nodiscard]] const records::EVECharacter &owner() const { return m_owner; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // Draws the badge left-aligned and vertically centred in `rect`; returns the x
    // where the badge ends. Without a loader only the symbol shows.
    static int paint(QPainter &painter, const QRect &rect, const records::EVECharacter &owner, ImageLoader *images,
                     const QPalette &palette);
    // The width the badge takes when its name is not cut.
    [[nodiscard]] static int naturalWidth(const records::EVECharacter &owner);

    // The round picture alone, filling `square`: the picture at `url` once loaded,
    // otherwise the symbol in `placeholderTint`.
    static void paintPicture(QPainter &painter, const QRect &square, const QUrl &url, ImageLoader *images,
                             const QColor &placeholderTint);

    static constexpr int PictureSide = 14;
    static constexpr int Spacing = 4;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageLoader &m_images;
    records::EVECharacter m_owner;
};

} // namespace views
