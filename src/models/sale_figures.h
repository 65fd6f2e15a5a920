// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>

enum class DiscountKind { Fixed, Percentage };

// The figures of one sale, in whole sen: the total T, the discount D, the grand total G, the
// amount tendered A and the change C.
struct SaleFigures
{
    qint64 total = 0;
    qint64 discount = 0;
    qint64 grandTotal = 0;
    qint64 tendered = 0;
    qint64 change = 0;

    friend bool operator==(const SaleFigures &, const SaleFigures &) = default;
};
Q_DECLARE_METATYPE(SaleFigures)

// What the cashier typed into a checkout dialog, numbers already read: a text that is not a
// number is absent.
struct SaleEntry
{
    qint64 totalSen = 0;
    DiscountKind discountKind = DiscountKind::Fixed;
    double discountValue = 0.0; // ringgit, or percent
    std::optional<double> tendered; // ringgit
};

// Where the checkout dialogs differ.
struct SaleRules
{
    // The discount counts only within 0 and the total (the bill's settlement), or as asked.
    bool holdDiscountWithinTotal = false;
    // An unreadable tender counts as the grand total, or as nothing.
    bool unreadableTenderPaysGrandTotal = false;
};

// The figures and whether they allow the sale: refused while the discount is negative, over
// 100 % or over the total, or the tender falls short; refusal says why, for a red hint.
struct ReckonedSale
{
    SaleFigures figures;
    QString refusal;
};

// G = T - D, never below 0; C = A - G, never below 0. Every amount is rounded to sen (half a
// sen up) before it is compared, so a tender of 3.30 pays three items at 1.10.
ReckonedSale reckonSale(const SaleEntry &entry, const SaleRules &rules);
