#pragma once

#include <QWidget>

#include "records/CharacterRecords.h"

class QPainter;

namespace app {
class AppState;
}

namespace views {
class ImageLoader;
}

namespace global {

// The owner of a row in a merged list: a 14-point round portrait (a corporation's
// logo for a corporation) and the name in small secondary text, cut at the end when
// it does not fit. A placeholder symbol stands in while the picture loads or when it
// cannot. Pictures come through the application's image cache, so a long list asks
// the image server once per owner.
class CharacterBadge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CharacterBadge)

public:
    CharacterBadge(app::AppState &state, records::EVECharacter owner, QWidget *parent = nullptr);

    void setOwner(records::EVECharacter owner);
    [[nodiscard]] const records::EVECharacter &owner() const { return m_owner; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // For painted rows: draws the badge left-aligned and vertically centred in `rect`,
    // and gives the width it takes at most when not cut.
    static void paint(QPainter &painter, const QRect &rect, const records::EVECharacter &owner,
                      views::ImageLoader &images, const QPalette &palette);
    [[nodiscard]] static int naturalWidth(const records::EVECharacter &owner);

    static constexpr int PictureSide = 14;
    static constexpr int Spacing = 4;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    views::ImageLoader &m_images;
    records::EVECharacter m_owner;
};

} // namespace global
