// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// The arithmetic of a Malaysian bill, written once for the till and the back office: every
// figure in whole sen, every step rounded to the sen half away from zero (so a refund mirrors
// its sale). In order:
//   1. the discount (fixed, or a percentage of the subtotal), never below 0 nor above the
//      subtotal, shared out over the lines in proportion to their amounts (largest remainders
//      take the odd sen, so the shares add up to the discount exactly);
//   2. the service charge on the discounted amount of the lines that carry it;
//   3. the service tax per rate on the discounted lines of that rate, and on the service charge
//      at its own rate where the business taxes it (0: not taxed); one rounding per rate;
//   4. for cash, the total rounded to 5 sen (1-2 sen down, 3-4 up to 5, 6-7 down to 5, 8-9 up),
//      the difference shown as its own line; other tenders pay the exact total.
// Rates are in basis points: 600 is 6 %.
namespace BillArithmetic {

struct Line
{
    std::int64_t unitPriceSen = 0;
    std::int64_t quantity = 0; // negative in a refund
    int taxBasisPoints = 0;    // 0: exempt
    bool carriesServiceCharge = false;
};

struct Discount
{
    enum class Kind { Fixed, Percentage };
    Kind kind = Kind::Fixed;
    std::int64_t fixedSen = 0;      // Fixed
    int percentageBasisPoints = 0;  // Percentage: 1000 is 10 %
};

struct Policy
{
    int serviceChargeBasisPoints = 0;
    int serviceChargeTaxBasisPoints = 0; // 0: the service charge is not taxed
};

enum class Tender { Cash, Exact };

struct TaxLine
{
    int basisPoints = 0;
    std::int64_t baseSen = 0;
    std::int64_t taxSen = 0;

    friend bool operator==(const TaxLine &, const TaxLine &) = default;
};

struct Bill
{
    std::int64_t subtotalSen = 0;
    std::int64_t discountSen = 0;
    std::int64_t serviceChargeSen = 0;
    std::vector<TaxLine> taxes; // by rate, lowest first; exempt lines have none
    std::int64_t totalSen = 0;    // before the cash rounding
    std::int64_t roundingSen = 0; // cash only
    std::int64_t payableSen = 0;

    friend bool operator==(const Bill &, const Bill &) = default;
};

Bill reckon(const std::vector<Line> &lines, const Discount &discount, const Policy &policy, Tender tender);

// The amount times the rate, rounded to the sen half away from zero.
std::int64_t percentOf(std::int64_t sen, int basisPoints);
// The amount as cash pays it: to 5 sen.
std::int64_t cashRounded(std::int64_t sen);

} // namespace BillArithmetic
