// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

#include <array>

// The look of the app in one place: colours by role, type sizes, spacing steps and target sizes.
// QML reads it as the Theme singleton (import Tallyvane); C++ states read the same values for
// the colours they emit (notices, status colours), so a colour is written only here.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Accent
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor primarySurface READ primarySurface CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor primaryDeep READ primaryDeep CONSTANT)
    Q_PROPERTY(QColor primaryBackground READ primaryBackground CONSTANT)
    Q_PROPERTY(QColor primaryOutline READ primaryOutline CONSTANT)
    Q_PROPERTY(QColor accentSecondary READ accentSecondary CONSTANT)
    Q_PROPERTY(QColor accentTertiary READ accentTertiary CONSTANT)

    // Status
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor successStrong READ successStrong CONSTANT)
    Q_PROPERTY(QColor successSurface READ successSurface CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor dangerStrong READ dangerStrong CONSTANT)
    Q_PROPERTY(QColor dangerDark READ dangerDark CONSTANT)
    Q_PROPERTY(QColor dangerDeep READ dangerDeep CONSTANT)
    Q_PROPERTY(QColor dangerSurface READ dangerSurface CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor warningStrong READ warningStrong CONSTANT)
    Q_PROPERTY(QColor warningDeep READ warningDeep CONSTANT)
    Q_PROPERTY(QColor warningSurface READ warningSurface CONSTANT)
    Q_PROPERTY(QColor warningOutline READ warningOutline CONSTANT)
    Q_PROPERTY(QColor warningText READ warningText CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor infoSurface READ infoSurface CONSTANT)
    Q_PROPERTY(QColor infoMuted READ infoMuted CONSTANT)
    Q_PROPERTY(QColor infoLight READ infoLight CONSTANT)
    Q_PROPERTY(QColor infoDark READ infoDark CONSTANT)
    Q_PROPERTY(QColor infoDeep READ infoDeep CONSTANT)
    Q_PROPERTY(QColor infoSelection READ infoSelection CONSTANT)
    Q_PROPERTY(QColor neutralAction READ neutralAction CONSTANT)
    Q_PROPERTY(QColor onlineIndicator READ onlineIndicator CONSTANT)
    Q_PROPERTY(QColor offlineIndicator READ offlineIndicator CONSTANT)
    Q_PROPERTY(QColor attentionOnPrimary READ attentionOnPrimary CONSTANT)
    Q_PROPERTY(QColor notice READ notice CONSTANT)

    // Text
    Q_PROPERTY(QColor textEmphasis READ textEmphasis CONSTANT)
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textStrong READ textStrong CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textHint READ textHint CONSTANT)
    Q_PROPERTY(QColor textDisabled READ textDisabled CONSTANT)
    Q_PROPERTY(QColor textSubtle READ textSubtle CONSTANT)
    Q_PROPERTY(QColor textMediumEmphasis READ textMediumEmphasis CONSTANT)
    Q_PROPERTY(QColor textOnPrimary READ textOnPrimary CONSTANT)
    Q_PROPERTY(QColor textOnPrimarySoft READ textOnPrimarySoft CONSTANT)
    Q_PROPERTY(QColor textOnPrimaryMuted READ textOnPrimaryMuted CONSTANT)

    // Surfaces and lines
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor surfaceMuted READ surfaceMuted CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor divider READ divider CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineStrong READ outlineStrong CONSTANT)
    Q_PROPERTY(QColor transparent READ transparent CONSTANT)
    Q_PROPERTY(QColor shadowFaint READ shadowFaint CONSTANT)
    Q_PROPERTY(QColor shadowSoft READ shadowSoft CONSTANT)
    Q_PROPERTY(QColor shadowMedium READ shadowMedium CONSTANT)
    Q_PROPERTY(QColor shadowStrong READ shadowStrong CONSTANT)

    // Type sizes in pixels
    Q_PROPERTY(int fontMicro READ fontMicro CONSTANT)
    Q_PROPERTY(int fontTiny READ fontTiny CONSTANT)
    Q_PROPERTY(int fontOverline READ fontOverline CONSTANT)
    Q_PROPERTY(int fontCaption READ fontCaption CONSTANT)
    Q_PROPERTY(int fontLabel READ fontLabel CONSTANT)
    Q_PROPERTY(int fontBody READ fontBody CONSTANT)
    Q_PROPERTY(int fontBodyLarge READ fontBodyLarge CONSTANT)
    Q_PROPERTY(int fontSubtitle READ fontSubtitle CONSTANT)
    Q_PROPERTY(int fontTitleSmall READ fontTitleSmall CONSTANT)
    Q_PROPERTY(int fontTitle READ fontTitle CONSTANT)
    Q_PROPERTY(int fontTitleLarge READ fontTitleLarge CONSTANT)
    Q_PROPERTY(int fontHeadline READ fontHeadline CONSTANT)
    Q_PROPERTY(int fontHeadlineLarge READ fontHeadlineLarge CONSTANT)
    Q_PROPERTY(int fontDisplaySmall READ fontDisplaySmall CONSTANT)
    Q_PROPERTY(int fontDisplay READ fontDisplay CONSTANT)
    Q_PROPERTY(int fontDisplayLarge READ fontDisplayLarge CONSTANT)
    Q_PROPERTY(int fontHero READ fontHero CONSTANT)
    Q_PROPERTY(int fontHeroLarge READ fontHeroLarge CONSTANT)
    Q_PROPERTY(int iconLarge READ iconLarge CONSTANT)
    Q_PROPERTY(int iconXLarge READ iconXLarge CONSTANT)
    Q_PROPERTY(int iconAvatar READ iconAvatar CONSTANT)
    Q_PROPERTY(int iconHero READ iconHero CONSTANT)

    // Type sizes in points, for the views that size their text in points
    Q_PROPERTY(int pointCaption READ pointCaption CONSTANT)
    Q_PROPERTY(int pointLabel READ pointLabel CONSTANT)
    Q_PROPERTY(int pointBody READ pointBody CONSTANT)
    Q_PROPERTY(int pointSubtitle READ pointSubtitle CONSTANT)
    Q_PROPERTY(int pointTitle READ pointTitle CONSTANT)
    Q_PROPERTY(int pointHeadline READ pointHeadline CONSTANT)
    Q_PROPERTY(int pointDisplay READ pointDisplay CONSTANT)

    // Spacing steps
    Q_PROPERTY(int spacingHair READ spacingHair CONSTANT)
    Q_PROPERTY(int spacingTiny READ spacingTiny CONSTANT)
    Q_PROPERTY(int spacingCompact READ spacingCompact CONSTANT)
    Q_PROPERTY(int spacingSmall READ spacingSmall CONSTANT)
    Q_PROPERTY(int spacingMedium READ spacingMedium CONSTANT)
    Q_PROPERTY(int spacing READ spacing CONSTANT)
    Q_PROPERTY(int spacingLarge READ spacingLarge CONSTANT)
    Q_PROPERTY(int spacingWide READ spacingWide CONSTANT)
    Q_PROPERTY(int spacingXLarge READ spacingXLarge CONSTANT)
    Q_PROPERTY(int spacingHuge READ spacingHuge CONSTANT)

    // Target sizes
    Q_PROPERTY(int touchTarget READ touchTarget CONSTANT)
    Q_PROPERTY(int primaryButtonSize READ primaryButtonSize CONSTANT)
    Q_PROPERTY(int largeActionHeight READ largeActionHeight CONSTANT)
    Q_PROPERTY(int orderPanelWidth READ orderPanelWidth CONSTANT)
    Q_PROPERTY(int compactDialogWidth READ compactDialogWidth CONSTANT)

public:
    using QObject::QObject;

    // Accent
    // The deep purple accent: app bars, primary buttons, focus.
    static QColor primary() { return QColor::fromRgba(0xff673ab7); }
    // A pressed or selected row or tile on white.
    static QColor primarySurface() { return QColor::fromRgba(0xffede7f6); }
    // Chips, avatars and badges without a colour of their own.
    static QColor primaryContainer() { return QColor::fromRgba(0xffd1c4e9); }
    // Text on a primary container.
    static QColor primaryDeep() { return QColor::fromRgba(0xff311b92); }
    // The sign-in page behind its cards.
    static QColor primaryBackground() { return QColor::fromRgba(0xfff4f1f8); }
    // The sign-in cards' border.
    static QColor primaryOutline() { return QColor::fromRgba(0xffe8e3ef); }
    // A second decorative accent (report tiles).
    static QColor accentSecondary() { return QColor::fromRgba(0xff9c27b0); }
    // A third decorative accent (report tiles).
    static QColor accentTertiary() { return QColor::fromRgba(0xff009688); }

    // Status
    // Done, balanced, available.
    static QColor success() { return QColor::fromRgba(0xff4caf50); }
    // A confirming action button.
    static QColor successStrong() { return QColor::fromRgba(0xff388e3c); }
    // Behind a success figure.
    static QColor successSurface() { return QColor::fromRgba(0xffe8f5e9); }
    // Occupied, overdue, destructive actions.
    static QColor danger() { return QColor::fromRgba(0xfff44336); }
    // Failure notices and error text.
    static QColor dangerStrong() { return QColor::fromRgba(0xffd32f2f); }
    // A refused or failed line's text.
    static QColor dangerDark() { return QColor::fromRgba(0xffc62828); }
    // Text on a danger surface.
    static QColor dangerDeep() { return QColor::fromRgba(0xffb71c1c); }
    // Behind a danger figure.
    static QColor dangerSurface() { return QColor::fromRgba(0xffffebee); }
    // Pending, dirty, attention.
    static QColor warning() { return QColor::fromRgba(0xffff9800); }
    // An action that keeps work aside (hold, notes).
    static QColor warningStrong() { return QColor::fromRgba(0xffef6c00); }
    // Text and figures that need attention.
    static QColor warningDeep() { return QColor::fromRgba(0xffe65100); }
    // Behind a warning figure.
    static QColor warningSurface() { return QColor::fromRgba(0xfffff3e0); }
    // The border of a warning banner.
    static QColor warningOutline() { return QColor::fromRgba(0xffffb74d); }
    // Body text on a warning surface.
    static QColor warningText() { return QColor::fromRgba(0xff8a4b00); }
    // Reserved, refunded, informative accents.
    static QColor info() { return QColor::fromRgba(0xff2196f3); }
    // Behind an informative figure.
    static QColor infoSurface() { return QColor::fromRgba(0xffe3f2fd); }
    // A disabled informative button.
    static QColor infoMuted() { return QColor::fromRgba(0xff90caf9); }
    // The light end of an informative gradient.
    static QColor infoLight() { return QColor::fromRgba(0xff42a5f5); }
    // The dark end of a figure's gradient.
    static QColor infoDark() { return QColor::fromRgba(0xff1565c0); }
    // The dark end of the drawer header's gradient.
    static QColor infoDeep() { return QColor::fromRgba(0xff0d47a1); }
    // The current entry of a list.
    static QColor infoSelection() { return QColor::fromRgbF(0.13f, 0.59f, 0.95f, 0.10f); }
    // An action with no status of its own.
    static QColor neutralAction() { return QColor::fromRgba(0xff607d8b); }
    // The connection dot while online, on the app bar.
    static QColor onlineIndicator() { return QColor::fromRgba(0xff69f0ae); }
    // The connection dot while offline, on the app bar.
    static QColor offlineIndicator() { return QColor::fromRgba(0xffff5252); }
    // Something to look at, on the app bar.
    static QColor attentionOnPrimary() { return QColor::fromRgba(0xffffab91); }
    // A notice that names no colour of its own.
    static QColor notice() { return QColor::fromRgba(0xff323232); }

    // Text
    // Headings and figures at full contrast.
    static QColor textEmphasis() { return QColor::fromRgba(0xff000000); }
    // Body text.
    static QColor textPrimary() { return QColor::fromRgba(0xff212121); }
    // Text one step below full contrast.
    static QColor textStrong() { return QColor::fromRgba(0xff424242); }
    // Labels, captions and empty states.
    static QColor textSecondary() { return QColor::fromRgba(0xff616161); }
    // Hints, placeholders and quiet glyphs.
    static QColor textHint() { return QColor::fromRgba(0xff757575); }
    // Disabled text and cancelled states.
    static QColor textDisabled() { return QColor::fromRgba(0xff9e9e9e); }
    // Small print in summaries.
    static QColor textSubtle() { return QColor::fromRgba(0xff455a64); }
    // Secondary text on the customer display.
    static QColor textMediumEmphasis() { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.54f); }
    // Text and glyphs on a coloured background.
    static QColor textOnPrimary() { return QColor::fromRgba(0xffffffff); }
    // Secondary text on a coloured header.
    static QColor textOnPrimarySoft() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.8f); }
    // Tertiary text on a coloured header.
    static QColor textOnPrimaryMuted() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.7f); }

    // Surfaces and lines
    // Cards, panels and fields.
    static QColor surface() { return QColor::fromRgba(0xffffffff); }
    // Screens behind cards, disabled tiles.
    static QColor surfaceMuted() { return QColor::fromRgba(0xfff5f5f5); }
    // List screens behind their content.
    static QColor background() { return QColor::fromRgba(0xfffafafa); }
    // Thin separators and pressed rows.
    static QColor divider() { return QColor::fromRgba(0xffeeeeee); }
    // Borders of cards and tiles.
    static QColor outline() { return QColor::fromRgba(0xffe0e0e0); }
    // Borders of fields, disabled buttons.
    static QColor outlineStrong() { return QColor::fromRgba(0xffbdbdbd); }
    // Nothing drawn.
    static QColor transparent() { return QColor::fromRgba(0x00000000); }
    // The outer ring of a card's shadow.
    static QColor shadowFaint() { return QColor::fromRgba(0x0a000000); }
    // The inner ring of a card's shadow, the middle of a header's.
    static QColor shadowSoft() { return QColor::fromRgba(0x12000000); }
    // The edge of a panel's shadow.
    static QColor shadowMedium() { return QColor::fromRgba(0x1f000000); }
    // The start of a header's shadow.
    static QColor shadowStrong() { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.22f); }

    // Type sizes in pixels
    static constexpr int fontMicro() { return 9; }
    static constexpr int fontTiny() { return 10; }
    static constexpr int fontOverline() { return 11; }
    static constexpr int fontCaption() { return 12; }
    static constexpr int fontLabel() { return 13; }
    static constexpr int fontBody() { return 14; }
    static constexpr int fontBodyLarge() { return 15; }
    static constexpr int fontSubtitle() { return 16; }
    static constexpr int fontTitleSmall() { return 18; }
    static constexpr int fontTitle() { return 20; }
    static constexpr int fontTitleLarge() { return 22; }
    static constexpr int fontHeadline() { return 24; }
    static constexpr int fontHeadlineLarge() { return 26; }
    static constexpr int fontDisplaySmall() { return 28; }
    static constexpr int fontDisplay() { return 30; }
    static constexpr int fontDisplayLarge() { return 32; }
    static constexpr int fontHero() { return 40; }
    static constexpr int fontHeroLarge() { return 42; }
    static constexpr int iconLarge() { return 48; }
    static constexpr int iconXLarge() { return 64; }
    static constexpr int iconAvatar() { return 72; }
    static constexpr int iconHero() { return 80; }

    // Type sizes in points, for the views that size their text in points
    static constexpr int pointCaption() { return 10; }
    static constexpr int pointLabel() { return 11; }
    static constexpr int pointBody() { return 14; }
    static constexpr int pointSubtitle() { return 16; }
    static constexpr int pointTitle() { return 18; }
    static constexpr int pointHeadline() { return 20; }
    static constexpr int pointDisplay() { return 22; }

    // Spacing steps
    static constexpr int spacingHair() { return 2; }
    static constexpr int spacingTiny() { return 4; }
    static constexpr int spacingCompact() { return 6; }
    static constexpr int spacingSmall() { return 8; }
    static constexpr int spacingMedium() { return 10; }
    static constexpr int spacing() { return 12; }
    static constexpr int spacingLarge() { return 16; }
    static constexpr int spacingWide() { return 20; }
    static constexpr int spacingXLarge() { return 24; }
    static constexpr int spacingHuge() { return 32; }

    // Target sizes
    static constexpr int touchTarget() { return 48; }
    static constexpr int primaryButtonSize() { return 56; }
    static constexpr int largeActionHeight() { return 60; }
    static constexpr int orderPanelWidth() { return 360; }
    static constexpr int compactDialogWidth() { return 360; }

    // The menu categories' colours, picked by category id: Material 700 shades, so white text
    // stays readable on each, and neighbours differ.
    static const std::array<QColor, 10> &categoryColours()
    {
        static const std::array<QColor, 10> colours{
            QColor(0x7B1FA2), QColor(0x00796B), QColor(0xE64A19), QColor(0x1976D2), QColor(0x689F38),
            QColor(0xC2185B), QColor(0x5D4037), QColor(0x0097A7), QColor(0x827717), QColor(0x455A64)};
        return colours;
    }
};
