#pragma once

#include <functional>

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "views/kit/BadgeCapability.h"

class QTimer;

namespace views {

// A capsule of an icon and a short text in one tint: filled with the tint at 15 %,
// outlined with it at 35 %, half a point wide. Shared by the capability, fatigue and
// booster badges, which differ only in their padding and content. Painted by hand so
// it stays crisp at these small sizes.
class CapsuleBadge : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        QColor tint;
        QFont font;
        int horizontalPadding = 8;
        int verticalPadding = 4;
        int spacing = 4;
    };

    CapsuleBadge(Look look, QIcon icon, QSizeF iconSize, QString text, QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    QIcon m_icon;
    QSizeF m_iconSize;
    QString m_text;
};

// One capability badge, with or without its label.
[[nodiscard]] CapsuleBadge *capabilityBadgeView(CapabilityBadge badge, bool iconOnly, QWidget *parent = nullptr);

// "Fatigued · 3d 4h" beside the character's name. Recomputes its text every minute
// while it is on screen, since the fatigue runs down without any data changing.
class JumpFatigueBadge final : public CapsuleBadge
{
    Q_OBJECT

public:
    JumpFatigueBadge(records::EVECharacterFatigue fatigue, QColor tint, std::function<QDateTime()> now,
                     QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshText();

    records::EVECharacterFatigue m_fatigue;
    std::function<QDateTime()> m_now;
    QTimer *m_timer;
};

} // namespace views
