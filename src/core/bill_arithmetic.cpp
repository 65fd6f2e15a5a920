// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bill_arithmetic.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace {

// Rates are in hundredths of a percent: 600 is 6%, 10000 is the whole.
constexpr std::int64_t BasisPointsWhole = 10000;

// a * b / c rounded half away from zero; c > 0.
std::int64_t scaledRounded(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // The product of two 64-bit values may not fit in 64 bits, so it is formed in 128.
    const __int128 product = static_cast<__int128>(a) * b;
    const __int128 magnitude = product < 0 ? -product : product;
    // Adding half of c before the truncating division rounds the magnitude; the sign is put back
    // afterwards. 125 sen at 600 basis points is 75000, plus 5000 is 80000, divided by 10000 gives
    // 8 for the exact 7.5; -125 gives -8.
    const __int128 rounded = (magnitude + c / 2) / c;
    return static_cast<std::int64_t>(product < 0 ? -rounded : rounded);
}

std::int64_t amountOf(const BillArithmetic::Line &line)
{
    return line.unitPriceSen * line.quantity;
}

std::int64_t discountOn(std::int64_t subtotal, const BillArithmetic::Discount &discount)
{
    using Kind = BillArithmetic::Discount::Kind;
    // A refund's discount takes the refund's sign: its magnitude is bounded as a sale's is.
    const std::int64_t magnitude = subtotal < 0 ? -subtotal : subtotal;
    std::int64_t taken = discount.kind == Kind::Fixed
                             ? discount.fixedSen
                             : BillArithmetic::percentOf(magnitude, std::clamp(discount.percentageBasisPoints, 0, 10000));
    // A discount never exceeds the bill or raises it: 800 sen off a subtotal of 500 becomes 500, a
    // negative amount becomes 0, and on a refund of -500 the 800 becomes -500.
    taken = std::clamp<std::int64_t>(taken, 0, magnitude);
    return subtotal < 0 ? -taken : taken;
}

// The discount shared over the lines in proportion to their amounts, largest remainders first.
std::vector<std::int64_t> sharesOf(const std::vector<BillArithmetic::Line> &lines, std::int64_t subtotal,
                                   std::int64_t discount)
{
    std::vector<std::int64_t> shares(lines.size(), 0);
    // The subtotal is the divisor below, and it can be zero even with lines when their amounts
    // cancel out.
    if (discount == 0 || subtotal == 0) {
        return shares;
    }
    std::vector<std::pair<__int128, std::size_t>> remainders;
    std::int64_t given = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const __int128 exact = static_cast<__int128>(amountOf(lines[i])) * discount;
        // The division drops the fraction, so the shares may not yet add up to the discount. Three
        // lines of 100 sen with 100 off get 10000 / 300 = 33 each, 99 in all, and keep a remainder
        // of 100 each.
        shares[i] = static_cast<std::int64_t>(exact / subtotal);
        given += shares[i];
        remainders.emplace_back(exact % subtotal, i);
    }
    // A sale's remainders and a refund's are alike positive: the largest are nearest the next sen.
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    const std::int64_t step = discount < 0 ? -1 : 1;
    // Hands out what is missing, one sen a line, until the shares add up to the discount exactly.
    // In the example the remainders are equal, the stable sort keeps the line order, and the
    // result is 34, 33, 33.
    for (std::size_t k = 0; given != discount && k < remainders.size(); ++k) {
        shares[remainders[k].second] += step;
        given += step;
    }
    return shares;
}

} // namespace

namespace BillArithmetic {

std::int64_t percentOf(std::int64_t sen, int basisPoints)
{
    return scaledRounded(sen, basisPoints, BasisPointsWhole);
}

std::int64_t cashRounded(std::int64_t sen)
{
    const std::int64_t magnitude = sen < 0 ? -sen : sen;
    const std::int64_t lastDigit = magnitude % 10;
    const std::int64_t tens = magnitude - lastDigit;
    // Rounds to the nearest 5 sen by the last digit: 1232 becomes 1230, 1233 and 1237 become 1235,
    // 1238 becomes 1240. Working on the magnitude makes a refund of -1238 come to -1240.
    const std::int64_t rounded = lastDigit <= 2 ? tens : lastDigit <= 7 ? tens + 5 : tens + 10;
    return sen < 0 ? -rounded : rounded;
}

// The order matters: the discount comes off first, the service charge is taken on what remains,
// tax covers both, and cash rounding comes last. One line of 2 x 1000 sen with 10% off, 10%
// service and 6% tax on both gives 2000 - 200 + 180 + 119 = 2099, payable in cash as 2100 with a
// rounding of 1.
Bill reckon(const std::vector<Line> &lines, const Discount &discount, const Policy &policy, Tender tender)
{
    Bill bill;
    bill.subtotalSen = std::accumulate(lines.begin(), lines.end(), std::int64_t(0),
                                       [](std::int64_t sum, const Line &line) { return sum + amountOf(line); });
    bill.discountSen = discountOn(bill.subtotalSen, discount);
    const std::vector<std::int64_t> shares = sharesOf(lines, bill.subtotalSen, bill.discountSen);

    std::int64_t serviceBase = 0;
    // Bases are summed by rate so that tax is rounded once for each rate, not once a line. The
    // map's order also lists the tax lines by rising rate.
    std::map<int, std::int64_t> taxBases;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int64_t discounted = amountOf(lines[i]) - shares[i];
        if (lines[i].carriesServiceCharge) {
            serviceBase += discounted;
        }
        if (lines[i].taxBasisPoints > 0) {
            taxBases[lines[i].taxBasisPoints] += discounted;
        }
    }
    bill.serviceChargeSen = percentOf(serviceBase, policy.serviceChargeBasisPoints);
    // The charge joins the base of any lines taxed at the same rate. A zero charge is left out, so
    // it does not add a tax line with an empty base.
    if (policy.serviceChargeTaxBasisPoints > 0 && bill.serviceChargeSen != 0) {
        taxBases[policy.serviceChargeTaxBasisPoints] += bill.serviceChargeSen;
    }
    std::int64_t taxes = 0;
    for (const auto &[rate, base] : taxBases) {
        const TaxLine tax{rate, base, percentOf(base, rate)};
        taxes += tax.taxSen;
        bill.taxes.push_back(tax);
    }
    bill.totalSen = bill.subtotalSen - bill.discountSen + bill.serviceChargeSen + taxes;
    bill.payableSen = tender == Tender::Cash ? cashRounded(bill.totalSen) : bill.totalSen;
    // The signed difference keeps payable equal to total plus rounding; it is zero for any tender
    // but cash.
    bill.roundingSen = bill.payableSen - bill.totalSen;
    return bill;
}

} // namespace BillArithmetic
